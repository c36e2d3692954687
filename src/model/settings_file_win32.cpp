#include <windows.h>

#include <mutex>
#include <string>

#include "base/handles_win32.h"
#include "base/process.h"
#include "base/utf.h"
#include "model/settings_file.h"

namespace {

// The file is a few hundred bytes; anything this large is not ours.
constexpr LONGLONG largest_file = 1 << 20;
// A file another program holds open without sharing (a virus scanner, a backup) is usually
// let go within moments.
constexpr int open_attempts = 5;
constexpr DWORD attempt_pause_ms = 40;

bool is_lock_error(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

SettingsFileRead read_whole(const std::wstring& path) {
    SettingsFileRead result;
    for (int attempt = 1;; ++attempt) {
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return result;
            result.state = SettingsFileState::Unreadable;
            if (!is_lock_error(error) || attempt == open_attempts) return result;
            Sleep(attempt_pause_ms);
            continue;
        }
        result.state = SettingsFileState::Unreadable;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > largest_file) return result;
        std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(),
                                         static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                               read != bytes.size())) {
            if (is_lock_error(GetLastError()) && attempt < open_attempts) {
                Sleep(attempt_pause_ms);
                continue;
            }
            return result;
        }
        result.state = SettingsFileState::Read;
        result.content = parse_settings(bytes);
        return result;
    }
}

bool write_all(const std::wstring& path, const std::string& text) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                     nullptr) &&
           written == text.size() && FlushFileBuffers(file.get());
}

}  // namespace

std::string ConfigFile::config_path() {
    return config_path_beside(executable_path());
}

SettingsFileRead ConfigFile::load() {
    return read_whole(to_wide(config_path()));
}

bool ConfigFile::save(const Settings& settings) {
    // One save at a time in the process: the temporary file's name is fixed (a crash leaves
    // at most one behind, replaced by the next save), and a thread that ends the process after
    // its own save never cuts short another's half-written one.
    static std::mutex one_at_a_time;
    const std::lock_guard lock(one_at_a_time);

    const std::wstring path = to_wide(config_path());
    const std::wstring temporary = path + L".tmp";
    if (!write_all(temporary, format_settings(settings))) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    // A rename within the folder: the old file or the new one, never a part of either. A
    // reader that has the old one open for a moment is waited for.
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if ((!is_lock_error(error) && error != ERROR_ACCESS_DENIED) || attempt == open_attempts) {
            DeleteFileW(temporary.c_str());
            return false;
        }
        Sleep(attempt_pause_ms);
    }
}
