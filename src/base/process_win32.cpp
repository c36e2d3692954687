#include <windows.h>

#include <cstdio>
#include <vector>

#include "base/process.h"
#include "base/wide_text.h"

namespace {
void (*exit_hook)() = nullptr;

void run_exit_hook() {
    if (exit_hook) exit_hook();
}
}  // namespace

void set_exit_hook(void (*hook)()) { exit_hook = hook; }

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

unsigned long current_process_id() { return GetCurrentProcessId(); }

void* find_process_window(std::string_view class_name, unsigned long process_id) {
    const std::wstring name = to_wide(class_name);
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, name.c_str(), nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process_id) return window;
    }
    return nullptr;
}

void exit_process() { end_process(0); }

void end_process(int status) {
    run_exit_hook();
    ExitProcess(static_cast<UINT>(status));
}

void fatal_startup_error(const std::string& message, const std::string& condition) {
    std::fprintf(stderr, "%s: %s\n", message.c_str(), condition.c_str());
    std::fflush(stderr);
    run_exit_hook();
    ExitProcess(2);
}
