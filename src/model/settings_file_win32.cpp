#include <windows.h>

#include <string>

#include "base/handles_win32.h"
#include "base/process.h"
#include "base/utf.h"
#include "model/settings_file.h"

std::string ConfigFile::config_path() {
    return config_path_beside(executable_path());
}

PersistedSettings ConfigFile::load() {
    const std::wstring path = to_wide(config_path());
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    LARGE_INTEGER size{};
    // The file is two short lines; anything large is not ours.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > (1 << 20)) return {};
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size())) {
        return {};
    }
    return parse_settings(bytes);
}

void ConfigFile::save(const PersistedSettings& settings) {
    const std::string text = format_settings(settings);
    const std::wstring path = to_wide(config_path());
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;  // ignored: the next change tries again
    DWORD written = 0;
    (void)WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
