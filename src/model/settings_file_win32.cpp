#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "base/handles_win32.h"
#include "base/process.h"
#include "base/result.h"
#include "base/utf.h"
#include "model/settings_file.h"

namespace {

// A file another program holds open without sharing (a virus scanner, a backup or sync tool,
// an editor) is looked at again this often while there is patience left.
constexpr DWORD attempt_pause_ms = 50;
// How long a save waits for a reader that has the old file open, to move the new one in place.
constexpr ULONGLONG replace_patience_ms = 200;

bool is_lock_error(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool is_missing_error(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Why the file could not be read or written, in words for the window.
std::string problem_text(DWORD error) {
    if (is_lock_error(error)) return settings_file_in_use_text;
    if (error == ERROR_ACCESS_DENIED) return settings_file_denied_text;
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer)
        text = std::string(trim_unicode_space(to_utf8(std::wstring(buffer, length))));
    if (buffer) LocalFree(buffer);
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text.empty() ? "error " + std::to_string(error) + " on tenebryx_config.txt" : text;
}

// The file as far as it is read for settings, still open (sharing everything) so that the
// part beyond can be copied from the same file.
struct FileOnDisk {
    SettingsFileState state = SettingsFileState::Missing;
    DWORD error = 0;  // when unreadable
    UniqueHandle file;
    std::string head;   // the whole lines read for settings
    bool whole = true;  // the head is the whole file
};

// Up to `length` bytes from the file's position on, or the system's error code.
Result<std::string, DWORD> read_up_to(HANDLE file, std::size_t length) {
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
        if (!ReadFile(file, bytes.data() + done, want, &read, nullptr)) return fail(GetLastError());
        if (read == 0) break;  // shorter than it said: what there is counts
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

FileOnDisk open_and_read(const std::wstring& path, std::chrono::milliseconds patience) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(patience.count());
    for (;;) {
        FileOnDisk result;
        result.file.reset(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD error = 0;
        if (!result.file) {
            error = GetLastError();
            if (is_missing_error(error)) return result;
        } else {
            LARGE_INTEGER size{};
            if (GetFileSizeEx(result.file.get(), &size)) {
                const auto length = static_cast<unsigned long long>(size.QuadPart);
                result.whole = length <= settings_read_limit;
                auto read =
                    read_up_to(result.file.get(), result.whole ? static_cast<std::size_t>(length)
                                                               : settings_read_limit);
                if (read.ok()) {
                    result.head = std::move(read).value();
                    result.head.resize(settings_head_length(result.head, result.whole));
                    result.state = SettingsFileState::Read;
                    return result;
                }
                error = read.error();
            } else {
                error = GetLastError();
            }
        }
        result.state = SettingsFileState::Unreadable;
        result.error = error;
        result.file.reset();
        result.head.clear();
        if (!is_lock_error(error) || GetTickCount64() >= deadline) return result;
        Sleep(attempt_pause_ms);
    }
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto part = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 16));
        if (!WriteFile(file, bytes.data(), part, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Writes the new text, then the part of the old file beyond what was read (from where the
// read stopped), into a new file; the error when it fails.
DWORD write_new_file(const std::wstring& path, const std::string& text, FileOnDisk& old) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    if (!write_all(file.get(), text)) return GetLastError();
    if (old.state == SettingsFileState::Read && !old.whole) {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(old.head.size());
        if (!SetFilePointerEx(old.file.get(), at, nullptr, FILE_BEGIN)) return GetLastError();
        std::string chunk(1 << 16, '\0');
        for (;;) {
            DWORD read = 0;
            if (!ReadFile(old.file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read,
                          nullptr)) {
                return GetLastError();
            }
            if (read == 0) break;
            if (!write_all(file.get(), std::string_view(chunk.data(), read))) return GetLastError();
        }
    }
    if (!FlushFileBuffers(file.get())) return GetLastError();
    return ERROR_SUCCESS;
}

}  // namespace

std::string ConfigFile::config_path() {
    return config_path_beside(executable_path());
}

SettingsFileRead ConfigFile::load(std::chrono::milliseconds patience) {
    FileOnDisk file = open_and_read(to_wide(config_path()), patience);
    SettingsFileRead result;
    result.state = file.state;
    if (file.state == SettingsFileState::Read) result.content = parse_settings(file.head);
    if (file.state == SettingsFileState::Unreadable) result.problem = problem_text(file.error);
    return result;
}

SettingsSaved ConfigFile::save(const Settings& settings) {
    // One save at a time in the process: the temporary file's name is fixed (a crash leaves
    // at most one behind, replaced by the next save), and a thread that ends the process after
    // its own save never cuts short another's half-written one.
    static std::mutex one_at_a_time;
    const std::lock_guard lock(one_at_a_time);

    const std::wstring path = to_wide(config_path());
    const std::wstring temporary = path + L".tmp";
    // The file as it is now, so that what the user wrote in it stays. A file that is there
    // but cannot be read is never replaced: writing would lose what it holds.
    FileOnDisk old = open_and_read(path, settings_patience_when_saving);
    if (old.state == SettingsFileState::Unreadable) return fail(problem_text(old.error));
    const std::string text = rewrite_settings(old.head, settings);
    if (const DWORD error = write_new_file(temporary, text, old); error != ERROR_SUCCESS) {
        old.file.reset();
        DeleteFileW(temporary.c_str());
        return fail(problem_text(error));
    }
    old.file.reset();
    // A rename within the folder: the old file or the new one, never a part of either. A
    // reader that has the old one open for a moment is waited for.
    const ULONGLONG deadline = GetTickCount64() + replace_patience_ms;
    for (;;) {
        if (MoveFileExW(temporary.c_str(), path.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        const DWORD error = GetLastError();
        if ((!is_lock_error(error) && error != ERROR_ACCESS_DENIED) ||
            GetTickCount64() >= deadline) {
            DeleteFileW(temporary.c_str());
            return fail(problem_text(error));
        }
        Sleep(attempt_pause_ms / 2);
    }
}
