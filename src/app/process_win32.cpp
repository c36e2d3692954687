#include <windows.h>

#include <cstdio>
#include <vector>

#include "app/process.h"
#include "app/wide_text.h"
#include "desktop/tray.h"

std::string executable_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return to_utf8(std::wstring_view(buffer.data(), length));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

void exit_process() {
    // Otherwise the icon would stay in the notification area until the pointer passes over it.
    remove_tray_icon();
    ExitProcess(0);
}

void fatal_startup_error(const std::string& message, const std::string& condition) {
    std::fprintf(stderr, "%s: %s\n", message.c_str(), condition.c_str());
    std::fflush(stderr);
    remove_tray_icon();
    ExitProcess(2);
}
