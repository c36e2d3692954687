#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "base/handles_win32.h"
#include "base/process.h"
#include "base/utf.h"

namespace {
void (*exit_hook)() = nullptr;
std::atomic<FatalReporter> fatal_reporter{nullptr};
std::atomic<bool> ending_after_internal_error{false};

void run_exit_hook() {
    if (exit_hook) exit_hook();
}

void show_message_box(std::string_view message) {
    const std::wstring text = to_wide(message);
    MessageBoxW(nullptr, text.c_str(), L"Tenebryx",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

struct Report {
    FatalReporter reporter;
    std::string_view message;
};

DWORD WINAPI report_on_own_thread(void* data) {
    const auto* report = static_cast<const Report*>(data);
    try {
        report->reporter(report->message);
    } catch (...) {
        // The process ends anyway; nothing more can be told.
    }
    return 0;
}

}  // namespace

void set_exit_hook(void (*hook)()) {
    exit_hook = hook;
}

void set_fatal_reporter(FatalReporter reporter) {
    fatal_reporter = reporter;
}

std::string executable_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return to_utf8(std::wstring_view(buffer.data(), length));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

unsigned long current_process_id() {
    return GetCurrentProcessId();
}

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

void exit_process() {
    end_process(0);
}

void end_process(int status) {
    run_exit_hook();
    ExitProcess(static_cast<UINT>(status));
}

void fatal_startup_error(const std::string& message, const std::string& condition) {
    std::fputs(message.c_str(), stderr);
    std::fputs(": ", stderr);
    std::fputs(condition.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    run_exit_hook();
    ExitProcess(2);
}

void fatal_internal_error(std::string_view what) noexcept {
    if (ending_after_internal_error.exchange(true)) {
        // Another thread is telling the user already, and ends the process when done.
        for (;;) Sleep(INFINITE);
    }
    std::string full;
    std::string_view message = "Tenebryx stopped because of an internal error.";
    try {
        full = internal_error_message(what);
        message = full;
    } catch (...) {
        // No memory for more than the fixed text.
    }
    const std::string_view line = message.substr(0, message.find('\0'));
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);

    // A message box runs a message loop: on this thread it would dispatch messages to the very
    // windows whose code just failed. The report runs on a thread of its own meanwhile.
    const FatalReporter chosen = fatal_reporter.load();
    Report report{chosen ? chosen : show_message_box, message};
    const UniqueHandle thread(CreateThread(nullptr, 0, report_on_own_thread, &report, 0, nullptr));
    if (thread) {
        WaitForSingleObject(thread.get(), INFINITE);
    } else {
        report_on_own_thread(&report);
    }
    end_process(internal_error_status);
}
