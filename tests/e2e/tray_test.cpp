// The built program driven from outside through its tray icon, as the shell would: each test
// runs a copy of tenebryx.exe from a folder of its own with spaces in its path, so the settings
// file beside it is the test's.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "desktop/tray.h"
#include "support/windows_probe.h"

namespace {

using namespace std::chrono_literals;

std::wstring directory_of(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring own_directory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return directory_of(path);
}

std::string read_file(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

FILETIME write_time(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The first top-level window of a process with the given class or title (nullptr: any).
HWND find_window(DWORD pid, const wchar_t* class_name, const wchar_t* title, bool visible_only) {
    struct Search {
        DWORD pid;
        const wchar_t* class_name;
        const wchar_t* title;
        bool visible_only;
        HWND found = nullptr;
    } search{pid, class_name, title, visible_only};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s.pid || (s.visible_only && !IsWindowVisible(window))) return TRUE;
            wchar_t text[128] = {};
            if (s.class_name) {
                GetClassNameW(window, text, 128);
                if (std::wstring(text) != s.class_name) return TRUE;
            }
            if (s.title) {
                GetWindowTextW(window, text, 128);
                if (std::wstring(text) != s.title) return TRUE;
            }
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool icon_registered(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = tray_icon_id;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;  // changes nothing, fails when absent
}

std::wstring run_value(HKEY hive) {
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegGetValueW(hive, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"Tenebryx",
                     RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS) {
        return L"<none>";
    }
    return (type == REG_SZ ? L"" : L"<not REG_SZ> ") + std::wstring(data);
}

void delete_run_values() {
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegDeleteKeyValueW(hive, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"Tenebryx");
    }
}

class TrayEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // Process ids repeat from one Wine session to the next: the time keeps the name apart
        // from a folder an earlier run could not remove.
        static int counter = 0;
        folder_ = std::wstring(temp) + L"tenebryx tray e2e " +
                  std::to_wstring(GetCurrentProcessId()) + L" " + std::to_wstring(++counter) +
                  L" " + std::to_wstring(GetTickCount64()) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        exe_ = folder_ + L"tenebryx.exe";
        ASSERT_TRUE(CopyFileW((own_directory() + L"tenebryx.exe").c_str(), exe_.c_str(), TRUE));
        settings_ = folder_ + L"tenebryx_config.txt";
        delete_run_values();
    }

    void TearDown() override {
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 99);
                WaitForSingleObject(process_.hProcess, 10000);
            }
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        // An ended process may hold its executable a moment longer.
        EXPECT_TRUE(wait_until([&] {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
            return !std::filesystem::exists(folder_, ignored);
        }));
        delete_run_values();
    }

    void write_settings(const std::string& bytes) {
        std::ofstream(settings_.c_str(), std::ios::binary) << bytes;
    }

    // Starts the program, its standard error going to a file of the test's.
    bool launch(const std::wstring& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const HANDLE error_file =
            CreateFileW(error_path().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        std::wstring line = L"\"" + exe_ + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = error_file;
        const bool started = CreateProcessW(exe_.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, folder_.c_str(), &startup, &process_);
        CloseHandle(error_file);
        if (!started) ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return started;
    }

    std::wstring error_path() const { return folder_ + L"stderr.txt"; }

    // Starts the program and waits for its tray icon; returns the tray's hidden window.
    HWND start(const std::wstring& arguments) {
        if (!launch(arguments)) return nullptr;
        HWND tray = nullptr;
        const bool up = wait_until([&] {
            tray = find_window(process_.dwProcessId, tray_window_class, nullptr, false);
            return tray && icon_registered(tray);
        });
        EXPECT_TRUE(up) << "no tray icon";
        return up ? tray : nullptr;
    }

    // The program's main window, found by its title as the tray finds it.
    HWND main_window() {
        HWND window = nullptr;
        EXPECT_TRUE(wait_until([&] {
            return (window = find_window(process_.dwProcessId, nullptr, L"Tenebryx", false));
        })) << "the program made no main window";
        return window;
    }

    // The menu's items that can be chosen, by their place among the items that are not
    // separators (the first line, the dimming in force, is one: the keyboard stops on it).
    static constexpr int show_app_item = 6;
    static constexpr int exit_item = 7;

    // Opens the tray menu as a right click on the icon does, and picks the item at `position`.
    void choose_menu_item(HWND tray, int position) {
        PostMessageW(tray, tray_callback_message, tray_icon_id, WM_RBUTTONUP);
        HWND menu = nullptr;
        ASSERT_TRUE(wait_until([&] {
            return (menu = find_window(process_.dwProcessId, L"#32768", nullptr, true));
        })) << "the menu did not open";
        for (int i = 0; i <= position; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    }

    DWORD wait_for_exit() {
        EXPECT_TRUE(wait_until([&] {
            return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
        })) << "the program did not end";
        DWORD status = 12345;
        GetExitCodeProcess(process_.hProcess, &status);
        return status;
    }

    std::wstring folder_;
    std::wstring exe_;
    std::wstring settings_;
    PROCESS_INFORMATION process_{};
};

}  // namespace

TEST_F(TrayEndToEnd, HiddenStartShowsNoMainWindowButHasTheTrayIcon) {
    const HWND tray = start(L"--hidden");
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(IsWindowVisible(tray));
    // The main window exists, hidden: it is created before its event loop runs.
    const HWND window = main_window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(TrayEndToEnd, NormalStartShowsTheMainWindow) {
    const HWND tray = start(L"");
    ASSERT_NE(tray, nullptr);
    EXPECT_TRUE(
        wait_until([&] { return find_window(process_.dwProcessId, nullptr, L"Tenebryx", true); }));
}

TEST_F(TrayEndToEnd, ASingleClickOpensOrClosesThePanelAndADoubleClickShowsTheMainWindow) {
    const HWND tray = start(L"--hidden");
    ASSERT_NE(tray, nullptr);
    const HWND window = main_window();
    ASSERT_NE(window, nullptr);
    auto click = [tray](std::initializer_list<UINT> messages) {
        for (UINT m : messages) PostMessageW(tray, tray_callback_message, tray_icon_id, m);
    };
    auto panel_shown = [&] {
        const HWND panel = find_window(process_.dwProcessId, L"TenebryxPanel", nullptr, true);
        return panel != nullptr;
    };
    click({WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_TRUE(wait_until(panel_shown));
    EXPECT_FALSE(IsWindowVisible(window));
    click({WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_TRUE(wait_until([&] { return !panel_shown(); }));
    // A double click as the shell reports it: the first click opens the panel, the double
    // click shows the window in its place, and the last release is not another click.
    click({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_TRUE(wait_until([&] { return !panel_shown(); }));
    // (That the double click's last release is no click is the tray reader's, tested with it.)
    click({WM_LBUTTONDOWN, WM_LBUTTONUP});
    EXPECT_TRUE(wait_until(panel_shown));
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(TrayEndToEnd, DoubleClickOnTheIconShowsTheMainWindow) {
    const HWND tray = start(L"--hidden");
    ASSERT_NE(tray, nullptr);
    const HWND window = main_window();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(IsWindowVisible(window));
    PostMessageW(tray, tray_callback_message, tray_icon_id, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) != FALSE; }));
}

TEST_F(TrayEndToEnd, ShowAppShowsTheMainWindow) {
    const HWND tray = start(L"--hidden");
    ASSERT_NE(tray, nullptr);
    const HWND window = main_window();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(IsWindowVisible(window));
    choose_menu_item(tray, show_app_item);
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) != FALSE; }));
}

TEST_F(TrayEndToEnd, ExitEndsWithStatusZeroLeavesTheSettingsAndTheTray) {
    // Not the program's own formatting: a rewrite would show.
    const std::string settings = "close_to_tray=true\n";
    write_settings(settings);
    const FILETIME written = write_time(settings_);
    const HWND tray = start(L"--hidden");
    ASSERT_NE(tray, nullptr);
    choose_menu_item(tray, exit_item);
    EXPECT_EQ(wait_for_exit(), 0u);
    EXPECT_EQ(read_file(settings_), settings);
    const FILETIME after = write_time(settings_);
    EXPECT_EQ(CompareFileTime(&written, &after), 0);
    EXPECT_FALSE(icon_registered(tray));
    EXPECT_FALSE(IsWindow(tray));
}

// At start-up the registry, not the settings file, says whether the program starts with
// Windows: the file's line alone registers nothing (a portable copy brought from another
// computer) and removes nothing (the option showed off while Task Manager had disabled it).
TEST_F(TrayEndToEnd, StartWithWindowsFollowsTheRegistryNotTheSettingsFile) {
    write_settings("auto_start=true\n");
    HWND tray = start(L"");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(run_value(HKEY_LOCAL_MACHINE), L"<none>");
    EXPECT_EQ(run_value(HKEY_CURRENT_USER), L"<none>");
    choose_menu_item(tray, exit_item);
    ASSERT_EQ(wait_for_exit(), 0u);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};

    const std::wstring command = L"\"" + exe_ + L"\" --hidden ";
    const wchar_t* run_key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, run_key, L"Tenebryx", REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    write_settings("auto_start=false\n");
    tray = start(L"--hidden");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(run_value(HKEY_LOCAL_MACHINE), command);
}

TEST_F(TrayEndToEnd, IconThatCannotBeDecodedIsFatalWithTheDecodersError) {
    // The copy's embedded image replaced with bytes that are not a PNG.
    const HANDLE update = BeginUpdateResourceW(exe_.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    char not_png[] = "this is not a PNG image";
    ASSERT_TRUE(UpdateResourceW(update, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(1),  // RT_ICON
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), not_png,
                                sizeof not_png));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    ASSERT_TRUE(launch(L"--hidden"));
    const DWORD status = wait_for_exit();
    EXPECT_NE(status, 0u);
    EXPECT_NE(status, STILL_ACTIVE);
    const std::string error = read_file(error_path());
    EXPECT_EQ(error.rfind("Gagal load icon: ", 0), 0u) << error;
    EXPECT_NE(error.find("HRESULT 0x"), std::string::npos) << error;
    EXPECT_EQ(find_window(process_.dwProcessId, tray_window_class, nullptr, false), nullptr);
}
