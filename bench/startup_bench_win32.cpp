// Start-up under Wine: from the moment a program is started to its window on the screen, for
// tenebryx.exe and for the smallest Win32 program with one window (minimal_window.exe), taken
// in turns so that both meet the same load. tenebryx.exe writes the moments of its start-up to
// the file TENEBRYX_STARTUP_TRACE names (base/startup_trace.h); the medians of each say where
// the time goes.
//
//   startup_bench.exe [RUNS] [--exe=FILE] [SETTING ...]
//
// Each run starts a fresh copy in a folder of its own, with a settings file of the SETTING
// lines given (overlay_opacity=30 measures a start that puts the dimming up). --exe measures
// another build of the program (a file beside this one) under the name tenebryx.exe. The load
// of a shared machine drifts: the ratio is the median of each run's ratio to the minimal
// window started just before it.
// Run inside a session (scripts/lib/wine-session.sh), from the build folder.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

unsigned long long system_ticks() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

double ms_between(unsigned long long from, unsigned long long to) {
    return static_cast<double>(static_cast<long long>(to - from)) / 1e4;
}

std::wstring here() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, length);
    return dir.substr(0, dir.find_last_of(L'\\') + 1);
}

std::wstring fresh_folder(int run) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring dir = std::wstring(temp) + L"tenebryx-startup-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(run);
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

struct Search {
    DWORD pid;
    HWND found;
};

// The process's first visible top-level window.
HWND visible_window(DWORD pid) {
    Search search{pid, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner != s->pid || !IsWindowVisible(w)) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct Run {
    double visible_ms = -1;                 // from the start to a visible window
    std::map<std::string, double> moments;  // from the start to each moment the program wrote
};

// Starts the program, waits for its window to show and, when it writes a trace, for the
// moments that follow it (the engine's, on a thread of its own), then ends it.
Run start_once(const std::wstring& exe, const std::wstring& dir, const std::wstring& trace) {
    Run run;
    const std::wstring command = L"\"" + exe + L"\"";
    std::wstring mutable_command = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    SetEnvironmentVariableW(L"TENEBRYX_STARTUP_TRACE", trace.empty() ? nullptr : trace.c_str());
    const unsigned long long started = system_ticks();
    if (!CreateProcessW(exe.c_str(), mutable_command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.c_str(), &startup, &process)) {
        std::fprintf(stderr, "cannot start %ls (error %lu)\n", exe.c_str(), GetLastError());
        std::exit(1);
    }
    const unsigned long long deadline = started + 20'000'0000ull;  // 20 s
    while (system_ticks() < deadline) {
        if (visible_window(process.dwProcessId)) {
            run.visible_ms = ms_between(started, system_ticks());
            break;
        }
        Sleep(1);
    }
    if (!trace.empty()) {
        // The window's moments end with its first paint, the engine's with the monitor scan's
        // start (on a thread of its own); a program that writes neither stops the wait.
        const unsigned long long trace_deadline = system_ticks() + 5'000'0000ull;  // 5 s
        for (;;) {
            std::ifstream in(trace.c_str());
            std::string line;
            int complete = 0;
            run.moments.clear();
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                unsigned long long ticks = 0;
                fields >> ticks;
                std::string name;
                std::getline(fields >> std::ws, name);
                if (!run.moments.count(name)) run.moments[name] = ms_between(started, ticks);
                if (name == "monitor scan started" || name == "window painted") ++complete;
            }
            if (complete == 2 || system_ticks() > trace_deadline) break;
            Sleep(5);
        }
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 15;
    std::string settings;
    const std::wstring bin = here();
    std::wstring program = bin + L"tenebryx.exe";
    for (int i = 2; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument.rfind(L"--exe=", 0) == 0) {
            program = bin + argument.substr(6);
            continue;
        }
        settings += std::string(argument.begin(), argument.end()) + "\r\n";
    }
    std::vector<double> minimal, ours, ratios;
    std::map<std::string, std::vector<double>> moments;
    std::vector<std::string> order;  // the moments in the order of the first run
    for (int i = 0; i < runs; ++i) {
        const std::wstring dir = fresh_folder(i);
        const std::wstring exe = dir + L"\\tenebryx.exe";
        if (!CopyFileW(program.c_str(), exe.c_str(), FALSE)) {
            std::fprintf(stderr, "cannot copy %ls\n", program.c_str());
            return 1;
        }
        if (!settings.empty()) {
            std::ofstream((dir + L"\\tenebryx_config.txt").c_str(), std::ios::binary) << settings;
        }
        const std::wstring trace = dir + L"\\trace.txt";
        const Run base = start_once(bin + L"minimal_window.exe", dir, L"");
        const Run run = start_once(exe, dir, trace);
        if (base.visible_ms < 0 || run.visible_ms < 0) {
            std::fprintf(stderr, "run %d: no visible window\n", i + 1);
            return 1;
        }
        minimal.push_back(base.visible_ms);
        ours.push_back(run.visible_ms);
        ratios.push_back(run.visible_ms / base.visible_ms);
        std::vector<std::pair<double, std::string>> sorted;
        for (const auto& [name, at] : run.moments) sorted.emplace_back(at, name);
        std::sort(sorted.begin(), sorted.end());
        for (const auto& [at, name] : sorted) {
            if (!moments.count(name)) order.push_back(name);
            moments[name].push_back(at);
        }
        DeleteFileW(trace.c_str());
        DeleteFileW((dir + L"\\tenebryx_config.txt").c_str());
        DeleteFileW(exe.c_str());
        RemoveDirectoryW(dir.c_str());
    }
    std::printf("%d runs, medians in ms from the start of the process\n", runs);
    std::printf("  minimal window visible        %7.1f\n", median(minimal));
    std::printf(
        "  tenebryx.exe window visible   %7.1f   (%.2fx the minimal window; ratio of "
        "each run, median %.2f)\n",
        median(ours), median(ours) / median(minimal), median(ratios));
    std::printf("tenebryx.exe, moment by moment (median; step from the moment before):\n");
    double before = 0;
    for (const std::string& name : order) {
        const double at = median(moments[name]);
        std::printf("  %-28s %7.1f   %+7.1f\n", name.c_str(), at, at - before);
        before = at;
    }
    return 0;
}
