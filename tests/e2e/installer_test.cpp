// The installer and uninstaller as a user runs them: silently, per user.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "support/windows_probe.h"

namespace {

const wchar_t* const uninstall_key =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tenebryx";
const wchar_t* const run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
    CoTaskMemFree(path);
    return result;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs a program and waits for it; returns its exit status, or -1 when it could not start.
long run(const std::wstring& command_line) {
    std::wstring command = command_line;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, 120000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(status);
}

std::wstring read_string(HKEY hive, const wchar_t* key, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueW(hive, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return {};
    return buffer;
}

bool value_exists(HKEY hive, const wchar_t* key, const wchar_t* name) {
    return RegGetValueW(hive, key, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void write_run_value(HKEY hive, const std::wstring& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, run_key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"Tenebryx", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

struct InstallerTest : testing::Test {
    std::wstring setup = test_binary_dir() + L"tenebryx-setup.exe";
    std::wstring install_dir = known_folder(FOLDERID_LocalAppData) + L"\\Programs\\Tenebryx";
    std::wstring shortcut = known_folder(FOLDERID_Programs) + L"\\Tenebryx.lnk";
    PROCESS_INFORMATION program{};

    void TearDown() override {
        if (program.hProcess) {
            TerminateProcess(program.hProcess, 1);
            CloseHandle(program.hProcess);
            CloseHandle(program.hThread);
        }
        // Leave the prefix as it was, whatever the test reached.
        if (exists(install_dir + L"\\uninstall.exe"))
            run(L"\"" + install_dir + L"\\uninstall.exe\" /S");
        wait_until([&] { return !exists(install_dir); }, std::chrono::seconds(20));
        RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, L"Tenebryx");
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, run_key, L"Tenebryx");
    }

    HWND visible_main_window() {
        HWND found = nullptr;
        for (HWND w = FindWindowW(nullptr, L"Tenebryx"); w;
             w = FindWindowExW(nullptr, w, nullptr, L"Tenebryx")) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == program.dwProcessId && IsWindowVisible(w)) found = w;
        }
        return found;
    }
};

}  // namespace

TEST_F(InstallerTest, InstallsSilentlyRunsAndUninstallsCleanly) {
    ASSERT_TRUE(exists(setup)) << "the installer was not built";
    ASSERT_EQ(run(L"\"" + setup + L"\" /S"), 0);

    // Per user, into a folder the user can write, with a shortcut and an Installed apps entry.
    const std::wstring exe = install_dir + L"\\tenebryx.exe";
    EXPECT_TRUE(exists(exe));
    EXPECT_TRUE(exists(install_dir + L"\\uninstall.exe"));
    EXPECT_TRUE(exists(shortcut));
    EXPECT_EQ(read_string(HKEY_CURRENT_USER, uninstall_key, L"DisplayName"), L"Tenebryx");
    EXPECT_EQ(read_string(HKEY_CURRENT_USER, uninstall_key, L"UninstallString"),
              L"\"" + install_dir + L"\\uninstall.exe\"");
    EXPECT_FALSE(read_string(HKEY_CURRENT_USER, uninstall_key, L"DisplayVersion").empty());

    // The installed program starts and shows its window.
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ASSERT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               install_dir.c_str(), &startup, &program));
    ASSERT_TRUE(
        wait_until([&] { return visible_main_window() != nullptr; }, std::chrono::seconds(20)));

    // What the program may leave behind: its settings file and the start-with-Windows values.
    {
        const HANDLE file = CreateFileW((install_dir + L"\\tenebryx_config.txt").c_str(),
                                        GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    write_run_value(HKEY_CURRENT_USER, L"\"" + exe + L"\" --hidden ");
    write_run_value(HKEY_LOCAL_MACHINE, L"\"" + exe + L"\" --hidden ");

    // The uninstaller ends the running copy and removes everything.
    ASSERT_EQ(run(L"\"" + install_dir + L"\\uninstall.exe\" /S"), 0);
    EXPECT_TRUE(
        wait_until([&] { return WaitForSingleObject(program.hProcess, 0) == WAIT_OBJECT_0; },
                   std::chrono::seconds(20)))
        << "the running copy was not ended";
    // The uninstaller finishes from a copy of itself in the temporary folder.
    EXPECT_TRUE(wait_until([&] { return !exists(install_dir); }, std::chrono::seconds(20)))
        << "the install folder is still there";
    EXPECT_FALSE(exists(exe));
    EXPECT_FALSE(exists(shortcut));
    EXPECT_FALSE(value_exists(HKEY_CURRENT_USER, run_key, L"Tenebryx"));
    EXPECT_FALSE(value_exists(HKEY_LOCAL_MACHINE, run_key, L"Tenebryx"));
    // The entry in Installed apps goes last, after the folder.
    EXPECT_TRUE(
        wait_until([&] { return !value_exists(HKEY_CURRENT_USER, uninstall_key, L"DisplayName"); },
                   std::chrono::seconds(20)))
        << "the Installed apps entry is still there";
}
