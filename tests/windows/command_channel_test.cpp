// The message between copies over the command pipe, against the real pipe: arguments and
// answers arrive whole, what is not a request is answered as a usage error or dropped, the
// pipe keeps serving after a bad client, and a client refuses a pipe served by another
// process than the running copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "app/command_channel.h"
#include "base/utf.h"

namespace {

// A pipe name of this test process's own, so no running program is disturbed.
std::string test_pipe(const char* what) {
    return "\\\\.\\pipe\\Tenebryx.Test." + std::to_string(GetCurrentProcessId()) + "." + what;
}

// The window's side: every command is answered on a thread of its own, as the window's thread
// would, with what arrived.
struct FakeWindow {
    std::mutex mutex;
    std::vector<msg::CommandReceived> received;

    PostCommand post() {
        return [this](msg::CommandReceived command) {
            {
                std::lock_guard lock(mutex);
                received.push_back(command);
            }
            std::thread([command] {
                std::string joined;
                for (const auto& a : command.arguments) joined += "[" + a + "]";
                command.reply({command.arguments.size() == 1 ? 0 : 3, joined + "\n",
                               "displays " + std::to_string(command.displays.size()) + "\n"});
            }).detach();
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return received.size();
    }
};

// Writes raw bytes to the pipe as one message and reads what comes back, if anything.
std::optional<std::string> raw_exchange(const std::string& pipe, const std::string& bytes) {
    const std::wstring name = to_wide(pipe);
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 100 && h == INVALID_HANDLE_VALUE; ++i) {
        h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE) (void)WaitNamedPipeW(name.c_str(), 100);
    }
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(h, &mode, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    char buffer[65536];
    DWORD got = 0;
    const bool read = ReadFile(h, buffer, sizeof buffer, &got, nullptr) != FALSE;
    CloseHandle(h);
    if (!read) return std::nullopt;
    return std::string(buffer, got);
}

}  // namespace

TEST(CommandChannel, ArgumentsAndAnswersCrossWholeAndBadRequestsAreNotPassedOn) {
    FakeWindow window;
    const std::string pipe = test_pipe("whole");
    ASSERT_TRUE(serve_commands(window.post(), pipe));
    // The name is this copy's: a second server under it is refused.
    EXPECT_FALSE(serve_commands(window.post(), pipe));

    const CommandAnswer one =
        exchange_command(pipe, GetCurrentProcessId(), {"--monitor", "Zo\u00eb \U0001D11E", ""});
    EXPECT_EQ(one, (CommandAnswer{3, "[--monitor][Zo\u00eb \U0001D11E][]\n", "displays 1\n"}));
    EXPECT_EQ(exchange_command(pipe, GetCurrentProcessId(), {"--list"}),
              (CommandAnswer{0, "[--list]\n", "displays 1\n"}));
    ASSERT_EQ(window.count(), 2u);

    // Not a request: answered as a usage error, never passed on.
    const auto garbage = raw_exchange(pipe, "hello");
    ASSERT_TRUE(garbage);
    const auto answer = decode_answer(*garbage);
    ASSERT_TRUE(answer) << *garbage;
    EXPECT_EQ(answer->exit_code, exit_usage);
    // Not UTF-8, or an argument not ended: the same.
    for (const std::string& bad : {std::string("TNBX1\n\xff\xfe"), std::string("TNBX1\n--list")}) {
        const auto back = decode_answer(raw_exchange(pipe, bad).value_or(""));
        EXPECT_EQ(back ? back->exit_code : -1, exit_usage) << bad;
    }
    // Too large: the connection is dropped without an answer.
    EXPECT_FALSE(raw_exchange(pipe, encode_request({std::string(command_request_limit, 'x')})));
    EXPECT_EQ(window.count(), 2u);

    // The pipe still serves.
    EXPECT_EQ(exchange_command(pipe, GetCurrentProcessId(), {"--get"}).exit_code, 0);
}

TEST(CommandChannel, AClientRefusesAPipeNotServedByTheRunningCopy) {
    FakeWindow window;
    const std::string pipe = test_pipe("other");
    ASSERT_TRUE(serve_commands(window.post(), pipe));
    const CommandAnswer answer = exchange_command(pipe, GetCurrentProcessId() + 4, {"--set", "40"});
    EXPECT_EQ(answer.exit_code, exit_failed);
    EXPECT_NE(answer.err.find("not the running copy's"), std::string::npos) << answer.err;
    EXPECT_EQ(window.count(), 0u);
    // With nothing serving a name, the client gives up and says so.
    EXPECT_EQ(exchange_command(test_pipe("none"), GetCurrentProcessId(), {"--get"}, 300).exit_code,
              exit_failed);
}
