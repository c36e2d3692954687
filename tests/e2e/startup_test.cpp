// The built program started as a user starts it.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/windows_probe.h"

namespace {

struct RunningProgram {
    PROCESS_INFORMATION process{};
    explicit RunningProgram(const std::wstring& exe, const std::wstring& arguments = L"") {
        std::wstring command = L"\"" + exe + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        const std::wstring dir = exe.substr(0, exe.find_last_of(L'\\'));
        EXPECT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   dir.c_str(), &startup, &process));
    }
    ~RunningProgram() {
        if (process.hProcess) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 5000);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }
    [[nodiscard]] bool running() const {
        return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
    }
};

// The engine thread builds its windows, runs its first cycle, then waits in its message loop.
bool engine_has_cycled(DWORD pid) {
    const auto windows = find_windows(L"PureGdiOverlay", pid);
    return windows.size() == 1 && answers_messages(windows.front());
}

}  // namespace

TEST(Startup, CreatesItsOverlaysIdlesAndWritesNoSettingsFile) {
    TempDir dir(L"Tenebryx e2e ünï");
    const std::wstring exe = dir.path() + L"\\tenebryx.exe";
    ASSERT_TRUE(CopyFileW((test_binary_dir() + L"tenebryx.exe").c_str(), exe.c_str(), FALSE));

    RunningProgram program(exe);
    const DWORD pid = program.process.dwProcessId;
    ASSERT_TRUE(wait_until([&] {
        return find_windows(L"PureGdiOverlay", pid).size() == 1 &&
               find_windows(L"WarmthOverlay", pid).size() == 1;
    }));
    // One dimming window serves both overlays. In the start-up mode (manual, opacity 0, no
    // tint) nothing is shown, so no window takes a surface as large as the screen.
    EXPECT_TRUE(wait_until([&] { return engine_has_cycled(pid); }));
    for (const wchar_t* kind : {L"PureGdiOverlay", L"WarmthOverlay"}) {
        for (HWND w : find_windows(kind, pid)) {
            EXPECT_FALSE(IsWindowVisible(w));
            EXPECT_EQ(layered_alpha(w), 0);
        }
    }
    EXPECT_TRUE(program.running());
    std::string bytes;
    EXPECT_FALSE(read_file(dir.path() + L"\\tenebryx_config.txt", bytes));
}

TEST(Startup, ReadsTheSettingsFileBesideItsExecutableWithoutRewritingIt) {
    TempDir dir(L"Tenebryx settings");
    const std::wstring exe = dir.path() + L"\\tenebryx.exe";
    ASSERT_TRUE(CopyFileW((test_binary_dir() + L"tenebryx.exe").c_str(), exe.c_str(), FALSE));
    const std::string hand_written = "close_to_tray=true\r\n# kept until the next change\r\n";
    const std::wstring settings = dir.path() + L"\\tenebryx_config.txt";
    {
        const HANDLE file =
            CreateFileW(settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, hand_written.data(), static_cast<DWORD>(hand_written.size()), &written,
                  nullptr);
        CloseHandle(file);
    }
    RunningProgram program(exe);
    const DWORD pid = program.process.dwProcessId;
    ASSERT_TRUE(wait_until([&] { return find_windows(L"WarmthOverlay", pid).size() == 1; }));
    // Once the engine runs, the start-up snapshot carries the file's own values: it must stay
    // as the user wrote it.
    ASSERT_TRUE(wait_until([&] { return engine_has_cycled(pid); }));
    std::string bytes;
    ASSERT_TRUE(read_file(settings, bytes));
    EXPECT_EQ(bytes, hand_written);
}
