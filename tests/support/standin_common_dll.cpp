#include <windows.h>

#include <cstdio>

#include "support/standin_dll.h"

std::string standin_state_path() {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(STANDIN_MONITORS_VARIABLE, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return STANDIN_MONITORS_DEFAULT;
    return std::string(path, n);
}

std::vector<StandinMonitor> load_standin_monitors() {
    return parse_monitors(read_text_file(standin_state_path()));
}

void save_standin_monitors(const std::vector<StandinMonitor>& monitors) {
    // Keeps the lines that are not monitors.
    const std::string path = standin_state_path();
    std::string kept;
    for (const char* p : {"mc", "nv"}) {
        if (path_broken(read_text_file(path), p)) kept += std::string("broken ") + p + "\n";
    }
    write_text_file(path, format_monitors(monitors) + kept);
}

bool standin_path_broken(const char* path) {
    return path_broken(read_text_file(standin_state_path()), path);
}

std::int64_t standin_micros() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<std::int64_t>(counter.QuadPart / (frequency.QuadPart / 1'000'000.0));
}

void log_standin_event(const StandinEvent& event) {
    append_text_file(standin_log_path(standin_state_path()), format_event(event));
}

StandinGuard::StandinGuard() {
    mutex_ = CreateMutexA(nullptr, FALSE, standin_mutex_name(standin_state_path()).c_str());
    // An owner that ended while holding it leaves it abandoned: it is ours all the same.
    if (mutex_) WaitForSingleObject(mutex_, INFINITE);
}

StandinGuard::~StandinGuard() {
    if (!mutex_) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
}

void standin_transfer_delay(const std::function<int()>& delay_of) {
    for (;;) {
        int delay = 0;
        {
            StandinGuard guard;
            delay = delay_of();
        }
        if (delay != standin_held) {
            if (delay > 0) Sleep(static_cast<DWORD>(delay));
            return;
        }
        Sleep(10);  // held: look again until the test lets the monitor go
    }
}

std::string hex_byte(std::uint8_t b) {
    char h[4];
    std::snprintf(h, sizeof h, "%02x", b);
    return h;
}
