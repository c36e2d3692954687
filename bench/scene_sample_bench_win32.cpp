// Under Wine: the time of one whole copy of the primary screen and of one look through the
// change detector, and the process's CPU use while the engine runs the automatic overlay at
// its own pace, over a still white screen (the overlay shown at alpha 102) and a still black
// one (the overlay hidden).
//
//   scene_sample_bench_win32.exe [samples] [seconds]     (defaults 50 and 10)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "engine/cycle_wait.h"
#include "engine/dimmer_engine.h"
#include "engine/screen_parts.h"

namespace {

double now_ms() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double process_cpu_ms() {
    FILETIME created;
    FILETIME ended;
    FILETIME kernel;
    FILETIME user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ms = [](FILETIME t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}

class NoDdc final : public DdcControl {
  public:
    void rescan() override {}
    void manual_apply_now(float, float) override {}
    void manual_tick(float, float) override {}
    void auto_apply_now(float, float) override {}
    void auto_tick(float, float) override {}
};

class NoRegistration final : public Registration {
  public:
    void enable() override {}
    void disable() override {}
};

void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A topmost window of one colour over the whole primary screen, beneath our overlays.
HWND cover_screen(COLORREF colour, int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(colour);
    wc.lpszClassName = colour == RGB(0, 0, 0) ? L"BenchBlack" : L"BenchWhite";
    RegisterClassW(&wc);
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                        wc.lpszClassName, nullptr, WS_POPUP, 0, 0, width, height,
                                        nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    return window;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int samples = argc > 1 ? _wtoi(argv[1]) : 50;
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 10;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);

    const HWND white = cover_screen(RGB(255, 255, 255), width, height);
    EngineParts parts;
    parts.ddc = std::make_unique<NoDdc>();
    parts.registration = std::make_unique<NoRegistration>();
    const ScreenWindows windows = build_screen_parts(parts);
    for (int i = 0; i < 20; ++i) {
        pump();
        Sleep(10);
    }
    std::printf("screen %dx%d, dimming windows excluded from capture: %s\n", width, height,
                windows.dimming_excluded ? "yes" : "no");

    ColorSampler& sampler = *parts.sampler;
    auto time_samples = [&](const char* what, bool whole) {
        (void)sampler.sample_color(width, height);  // warm up
        std::vector<double> wall;
        const double cpu_before = process_cpu_ms();
        for (int i = 0; i < samples; ++i) {
            if (whole) sampler.rest();  // forgets the references: the next reading copies all
            const double start = now_ms();
            (void)sampler.sample_color(width, height);
            wall.push_back(now_ms() - start);
        }
        const double cpu_per_sample = (process_cpu_ms() - cpu_before) / samples;
        std::sort(wall.begin(), wall.end());
        std::printf(
            "%s %dx%d, back to back: min %.2f ms, median %.2f ms, mean %.2f ms, "
            "max %.2f ms; process CPU %.2f ms each (%d samples)\n",
            what, width, height, wall.front(), wall[wall.size() / 2],
            std::accumulate(wall.begin(), wall.end(), 0.0) / static_cast<double>(wall.size()),
            wall.back(), cpu_per_sample, samples);
    };
    time_samples("whole copy", true);
    time_samples("look through the strips", false);

    auto [sender, receiver] = make_channel<SharedSettings>();
    DimmerEngine engine(std::move(parts), std::move(receiver), Settings{});
    SharedSettings automatic;  // start-up levels: dark 0, bright 40
    automatic.auto_overlay = true;
    sender.send(automatic);
    const auto pause = make_cycle_wait();

    auto settle = [&](int settle_seconds) {
        const double start = now_ms();
        while (now_ms() - start < settle_seconds * 1000.0) {
            engine.run_cycle();
            pause->wait(engine.rest_limit());
        }
    };
    auto run = [&](const char* picture) {
        const double start = now_ms();
        const double cpu_start = process_cpu_ms();
        long cycles = 0;
        double working = 0.0;
        while (now_ms() - start < seconds * 1000.0) {
            const double cycle_start = now_ms();
            engine.run_cycle();
            working += now_ms() - cycle_start;
            pause->wait(engine.rest_limit());
            ++cycles;
        }
        const double elapsed = now_ms() - start;
        const double cpu = process_cpu_ms() - cpu_start;
        BYTE alpha = 0;
        GetLayeredWindowAttributes(static_cast<HWND>(windows.dimming->handle(0)), nullptr, &alpha,
                                   nullptr);
        std::printf(
            "automatic overlay over %s for %.1f s (overlay %s, alpha %d): %ld cycles "
            "(%.1f per second; work %.2f ms per cycle); process CPU %.0f ms "
            "= %.2f %% of one core\n",
            picture, elapsed / 1000.0,
            IsWindowVisible(static_cast<HWND>(windows.dimming->handle(0))) ? "shown" : "hidden",
            alpha, cycles, cycles * 1000.0 / elapsed, working / cycles, cpu, 100.0 * cpu / elapsed);
    };
    // Under Wine the first seconds after an overlay changes are slow (the display settles):
    // each picture is given a few unmeasured seconds first.
    settle(3);
    run("white");
    DestroyWindow(white);
    cover_screen(RGB(0, 0, 0), width, height);
    settle(3);
    run("black");
    return 0;
}
