#include <windows.h>

#include <string>

#include "base/startup_trace.h"

namespace {

constexpr wchar_t trace_variable[] = L"TENEBRYX_STARTUP_TRACE";

// The trace file, opened on the first mark; INVALID_HANDLE_VALUE when no trace is asked for.
// Never closed: the process ends with it, and each line goes out with one appending write.
HANDLE trace_file() {
    static const HANDLE file = [] {
        wchar_t path[MAX_PATH];
        const DWORD length = GetEnvironmentVariableW(trace_variable, path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
        return CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }();
    return file;
}

}  // namespace

void mark_startup(std::string_view moment) noexcept {
    const HANDLE file = trace_file();
    if (file == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    try {
        std::string line = std::to_string(ticks);
        line += ' ';
        line += moment;
        line += '\n';
        DWORD written = 0;
        (void)WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } catch (...) {
        // A line that cannot be made is left out; the trace is for measuring only.
    }
}
