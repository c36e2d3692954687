#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/command_channel.h"
#include "app/single_instance.h"
#include "base/detached_thread.h"
#include "base/guard.h"
#include "base/handles_win32.h"
#include "base/message_queue.h"
#include "base/process.h"
#include "base/utf.h"
#include "engine/system_displays.h"

namespace {

// How long the running copy gives its window to answer a command (a command that arrives at
// start-up waits for the first look for DDC/CI monitors, which a slow monitor makes take
// seconds), how long a client has to send its request and to take the answer, and how long a
// copy started with a command waits for the running copy's pipe (one it started itself may
// still be starting, or another command may be served).
constexpr DWORD answer_deadline_ms = 60'000;
constexpr DWORD client_io_ms = 5'000;
// A copy that runs but has no pipe after a while is one that takes no commands (an older
// version): the script is told so instead of waiting for the whole deadline.
constexpr auto connect_deadline = std::chrono::seconds(90);
constexpr auto pipe_absent_limit = std::chrono::seconds(20);

DWORD own_session() {
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) return 0;
    return session;
}

std::wstring pipe_name() {
    return to_wide(command_pipe_name(own_session()));
}

// One overlapped operation on the pipe, waited for at most `ms`; false when it failed or took
// longer (then it is cancelled). `done` gets the bytes moved.
template <class Start>
bool overlapped(HANDLE pipe, HANDLE event, DWORD ms, DWORD& done, Start start,
                bool* more = nullptr) {
    OVERLAPPED ov{};
    ov.hEvent = event;
    ResetEvent(event);
    done = 0;
    if (more) *more = false;
    if (!start(&ov)) {
        const DWORD error = GetLastError();
        if (error == ERROR_MORE_DATA && more) {
            *more = true;
        } else if (error != ERROR_IO_PENDING) {
            return false;
        } else if (WaitForSingleObject(event, ms) != WAIT_OBJECT_0) {
            CancelIo(pipe);
            (void)GetOverlappedResult(pipe, &ov, &done, TRUE);
            return false;
        }
    }
    if (!GetOverlappedResult(pipe, &ov, &done, TRUE)) {
        if (GetLastError() == ERROR_MORE_DATA && more) {
            *more = true;
            return true;
        }
        return false;
    }
    return true;
}

// Reads one message of at most `limit` bytes; none when it is larger, fails or is too slow.
std::optional<std::string> read_message(HANDLE pipe, HANDLE event, std::size_t limit, DWORD ms) {
    std::string message;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        bool more = false;
        const bool ok = overlapped(
            pipe, event, ms, got,
            [&](OVERLAPPED* ov) {
                return ReadFile(pipe, buffer, sizeof buffer, nullptr, ov) != FALSE;
            },
            &more);
        if (!ok) return std::nullopt;
        message.append(buffer, got);
        if (message.size() > limit) return std::nullopt;
        if (!more) return message;
    }
}

bool write_message(HANDLE pipe, HANDLE event, const std::string& bytes, DWORD ms) {
    DWORD put = 0;
    return overlapped(pipe, event, ms, put,
                      [&](OVERLAPPED* ov) {
                          return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()),
                                           nullptr, ov) != FALSE;
                      }) &&
           put == bytes.size();
}

HANDLE make_pipe(const std::wstring& name) {
    // One instance: commands are served one after the other, in the order they connect. The
    // default security lets only this user (and the system) write to it.
    return CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        static_cast<DWORD>(command_answer_limit), static_cast<DWORD>(command_request_limit), 0,
        nullptr);
}

// The process at the other end belongs to this session.
bool client_of_this_session(HANDLE pipe) {
    ULONG client = 0;
    DWORD session = 0;
    return GetNamedPipeClientProcessId(pipe, &client) && ProcessIdToSessionId(client, &session) &&
           session == own_session();
}

CommandAnswer ask_window(const std::vector<std::string>& arguments, const PostCommand& post) {
    // The first answer counts; one that comes after the deadline waits for nobody.
    const auto answered = std::make_shared<MessageQueue<CommandAnswer>>();
    post(msg::CommandReceived{arguments, system_displays(),
                              [answered](const CommandAnswer& a) { (void)answered->post(a); }});
    std::optional<CommandAnswer> answer =
        answered->take_for(std::chrono::milliseconds(answer_deadline_ms));
    answered->close();
    if (!answer) return {exit_failed, "", "tenebryx: the running copy did not answer in time\n"};
    return std::move(*answer);
}

// Serves one connected client: its request, the window's answer, and the end of the
// connection once the client has read it (or after a while).
void serve_client(HANDLE pipe, HANDLE event, const PostCommand& post) {
    if (!client_of_this_session(pipe)) return;
    const auto request = read_message(pipe, event, command_request_limit, client_io_ms);
    if (!request) return;
    const auto arguments = decode_request(*request);
    const CommandAnswer answer =
        arguments ? ask_window(*arguments, post) : usage_error("the command could not be read");
    if (!write_message(pipe, event, encode_answer(answer), client_io_ms)) return;
    // The client closes its end once it has the answer; disconnecting earlier would drop it.
    char ignored[16];
    DWORD got = 0;
    (void)overlapped(pipe, event, client_io_ms, got, [&](OVERLAPPED* ov) {
        return ReadFile(pipe, ignored, sizeof ignored, nullptr, ov) != FALSE;
    });
}

void serve(HANDLE pipe, const PostCommand& post) {
    const UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event) return;
    for (;;) {
        OVERLAPPED ov{};
        ov.hEvent = event.get();
        ResetEvent(event.get());
        bool connected = ConnectNamedPipe(pipe, &ov) != FALSE;
        if (!connected) {
            const DWORD error = GetLastError();
            DWORD ignored = 0;
            if (error == ERROR_PIPE_CONNECTED) {
                connected = true;
            } else if (error == ERROR_IO_PENDING) {
                connected = GetOverlappedResult(pipe, &ov, &ignored, TRUE) != FALSE;
            } else {
                Sleep(100);  // a broken instance: not a busy loop
            }
        }
        if (connected) serve_client(pipe, event.get(), post);
        DisconnectNamedPipe(pipe);
    }
}

// Starts this executable hidden, as the running copy to be, with nothing of this process's
// (no handles: a script's pipe is not held open; its folder: the script's folder stays free).
bool start_hidden_copy() {
    const std::string exe = executable_path();
    if (exe.empty()) return false;
    std::wstring command_line = L"\"" + to_wide(exe) + L"\" --hidden";
    std::wstring folder = to_wide(
        exe.substr(0, exe.find_last_of("\\/") == std::string::npos ? 0 : exe.find_last_of("\\/")));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // No standard handles at all: without this, the script's output file would be passed on
    // and stay open (and locked) for as long as the copy runs.
    startup.dwFlags = STARTF_USESTDHANDLES;
    ProcessInformation process;  // not waited for: its handles go at once
    return CreateProcessW(to_wide(exe).c_str(), command_line.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS, nullptr, folder.empty() ? nullptr : folder.c_str(),
                          &startup, process.put()) != FALSE;
}

CommandAnswer failure(const std::string& why) {
    return {exit_failed, "", "tenebryx: " + why + "\n"};
}

}  // namespace

bool serve_commands(PostCommand post, const std::string& name) {
    const HANDLE pipe = make_pipe(name.empty() ? pipe_name() : to_wide(name));
    if (pipe == INVALID_HANDLE_VALUE) return false;
    if (!start_detached_thread([pipe, post = std::move(post)] { serve(pipe, post); })) {
        CloseHandle(pipe);
        return false;
    }
    return true;
}

namespace {

// Connects to the pipe, waiting while it is busy or not there yet (`absent` is told each time
// it is not there) until the deadline; INVALID_HANDLE_VALUE then.
HANDLE connect_pipe(const std::wstring& name, std::chrono::steady_clock::time_point deadline,
                    const std::function<bool()>& absent) {
    while (std::chrono::steady_clock::now() < deadline) {
        const HANDLE pipe = CreateFileW(
            name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) return pipe;
        if (GetLastError() == ERROR_PIPE_BUSY) {
            (void)WaitNamedPipeW(name.c_str(), 1000);
            continue;
        }
        if (!absent()) return INVALID_HANDLE_VALUE;
        Sleep(50);
    }
    return INVALID_HANDLE_VALUE;
}

CommandAnswer exchange(HANDLE connected, unsigned long server_process,
                       const std::vector<std::string>& arguments) {
    const UniqueHandle pipe(connected);
    // The pipe must be the running copy's own, not one another process made under its name.
    ULONG server = 0;
    if (!GetNamedPipeServerProcessId(pipe.get(), &server) || server != server_process) {
        return failure("the command pipe is not the running copy's");
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    const UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event || !SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr) ||
        !write_message(pipe.get(), event.get(), encode_request(arguments), client_io_ms)) {
        return failure("the command could not be sent");
    }
    const auto bytes = read_message(pipe.get(), event.get(), command_answer_limit,
                                    answer_deadline_ms + client_io_ms);
    if (!bytes) return failure("the running copy did not answer");
    const auto answer = decode_answer(*bytes);
    if (!answer) return failure("the running copy's answer could not be read");
    return *answer;
}

}  // namespace

CommandAnswer exchange_command(const std::string& pipe_name, unsigned long server_process,
                               const std::vector<std::string>& arguments, unsigned wait_ms) {
    const HANDLE pipe = connect_pipe(
        to_wide(pipe_name), std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms),
        [] { return true; });
    if (pipe == INVALID_HANDLE_VALUE) return failure("nothing serves the command pipe");
    return exchange(pipe, server_process, arguments);
}

CommandAnswer send_command(const std::vector<std::string>& arguments) {
    bool started = false;
    bool could_not_start = false;
    const auto absent_until = std::chrono::steady_clock::now() + pipe_absent_limit;
    const HANDLE pipe =
        connect_pipe(pipe_name(), std::chrono::steady_clock::now() + connect_deadline, [&] {
            if (!started && !first_copy_runs()) {
                started = true;
                could_not_start = !start_hidden_copy();
            }
            return !could_not_start && std::chrono::steady_clock::now() < absent_until;
        });
    if (could_not_start) return failure("the program could not be started");
    if (pipe == INVALID_HANDLE_VALUE) return failure("the running copy does not take commands");
    return exchange(pipe, first_copy_process_id(), arguments);
}

namespace {

bool usable(HANDLE h) {
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void write_to(HANDLE h, const std::string& text) {
    if (text.empty() || !usable(h)) return;
    DWORD mode = 0;
    if (GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode)) {
        const std::wstring wide = to_wide(text);
        DWORD written = 0;
        (void)WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        DWORD written = 0;
        if (!WriteFile(h, text.data() + at, static_cast<DWORD>(text.size() - at), &written,
                       nullptr) ||
            written == 0) {
            return;
        }
        at += written;
    }
}

}  // namespace

void write_answer(const CommandAnswer& answer) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    HANDLE console = INVALID_HANDLE_VALUE;
    if ((!usable(out) && !answer.out.empty()) || (!usable(err) && !answer.err.empty())) {
        // Started from a console without redirection: a windowed program has no standard
        // handles, so it writes to the console of the process that started it.
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            console =
                CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (!usable(out)) out = console;
            if (!usable(err)) err = console;
        }
    }
    write_to(out, answer.out);
    write_to(err, answer.err);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
}
