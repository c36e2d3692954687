// Under Wine, against a stand-in monitor: how many writes reach the monitor's memory in a minute
// of a fast-changing video in Auto DDC/CI mode, and in one quick drag of the brightness slider
// in Manual. Run it in the DDC/CI tests' prefix, whose system32 holds the stand-in dxva2.dll:
//
//   WINEPREFIX=build/windows/wineprefix-ddc wine build/windows/ddc_writes_bench.exe [seconds]
//
// The engine's cycle is played here as the engine plays it (a tick about every 10 ms); each
// transfer takes the stand-in 50 ms, about what a real monitor takes.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "engine/ddc_control.h"
#include "support/standin_fixture.h"

namespace {

constexpr int transfer_ms = 50;

double now_s() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A fast-changing video at 30 frames a second: a cut to a scene of another brightness every
// 0.3 to 2.5 s, movement within a scene (a few grey levels up and down from frame to frame)
// and now and then a two-frame flash. The same pictures at every run.
class Video final : public ColorSampler {
  public:
    explicit Video(double start) : start_(start) {
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) & 0xFFFF;
        };
        double t = 0;
        while (t < 3600) {
            scenes_.push_back({t, static_cast<int>(next() % 256)});
            t += 0.3 + (next() % 2200) / 1000.0;
        }
        for (int f = 0; f < 30 * 3600; ++f) noise_.push_back(static_cast<int>(next() % 13) - 6);
    }
    Rgb sample_color(int, int) override {
        if (still) return Rgb{255, 255, 255};
        const double t = now_s() - start_;
        const int frame = static_cast<int>(t * 30);
        if (frame % 150 < 2) return Rgb{255, 255, 255};  // a flash every five seconds
        auto scene = std::upper_bound(scenes_.begin(), scenes_.end(), t,
                                      [](double at, const Scene& s) { return at < s.from; });
        const int base = std::prev(scene)->grey;
        const int grey = std::clamp(base + noise_[frame % noise_.size()], 0, 255);
        const auto g = static_cast<std::uint8_t>(grey);
        return Rgb{g, g, g};
    }

    bool still = false;  // the video ends on a white picture that stays

  private:
    struct Scene {
        double from;
        int grey;
    };
    double start_;
    std::vector<Scene> scenes_;
    std::vector<int> noise_;
};

std::vector<StandinEvent> sets_of(const StandinMonitorsFile& file) {
    std::vector<StandinEvent> sets;
    for (const auto& e : file.events("Alpha")) {
        if (e.event == "set") sets.push_back(e);
    }
    return sets;
}

// The most writes that began within any one second.
std::size_t busiest_second(const std::vector<StandinEvent>& sets) {
    std::size_t most = 0;
    for (std::size_t i = 0, j = 0; i < sets.size(); ++i) {
        while (sets[i].start_us - sets[j].start_us >= 1'000'000) ++j;
        most = std::max(most, i - j + 1);
    }
    return most;
}

// Lets the monitor's writes settle: nothing new for a second.
void settle(const StandinMonitorsFile& file) {
    std::size_t seen = sets_of(file).size();
    double quiet_since = now_s();
    while (now_s() - quiet_since < 1.5) {
        Sleep(50);
        const std::size_t n = sets_of(file).size();
        if (n != seen) {
            seen = n;
            quiet_since = now_s();
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const double seconds = argc > 1 ? _wtof(argv[1]) : 60.0;
    StandinMonitorsFile file("bench");
    StandinMonitor alpha = mc_monitor("Alpha", 50, 50);
    alpha.delay_ms = transfer_ms;
    file.set({alpha});

    bool available = false;
    Video video(now_s());
    const CaptureArea area{1920, 1080};
    DdcControllers ddc(enumerate_displays, SceneSampler{&video, &area},
                       [&available](const EngineReport& report) {
                           if (const auto* found = std::get_if<DdcAvailabilityFound>(&report)) {
                               available = found->available;
                           }
                       });
    // The stand-in is found and its levels known.
    const double found_by = now_s() + 10;
    while (!available && now_s() < found_by) {
        (void)ddc.poll();
        Sleep(10);
    }
    if (!available) {
        std::fprintf(stderr, "no stand-in monitor: run in the DDC/CI tests' prefix\n");
        return 1;
    }
    settle(file);

    // Auto: a minute (or what was asked) of the video.
    file.clear_events();
    const double start = now_s();
    ddc.auto_apply_now(80, 20);
    std::size_t ticks = 0;
    while (now_s() - start < seconds) {
        (void)ddc.poll();
        ddc.auto_tick(80, 20);
        ++ticks;
        Sleep(10);
    }
    const double played = now_s() - start;
    const auto auto_sets = sets_of(file);
    // Then the picture stays white: the brightness settles on the bright-scene level.
    video.still = true;
    const double still_start = now_s();
    while (now_s() - still_start < 8) {
        (void)ddc.poll();
        ddc.auto_tick(80, 20);
        Sleep(10);
    }
    settle(file);
    const auto settled_sets = sets_of(file);
    std::map<std::string, int> values;
    for (const auto& e : auto_sets) ++values[e.details.at(1)];

    // Manual: the brightness slider dragged from 70 to 20 in a second, a step every 16 ms (the
    // pace of pointer input), one tick after each step.
    ddc.manual_apply_now(70, 50);
    settle(file);
    file.clear_events();
    const double drag_start = now_s();
    float slider = 70;
    while (slider > 20) {
        const double t = now_s() - drag_start;
        slider = std::max(20.0f, 70.0f - static_cast<float>(t) * 50.0f);
        (void)ddc.poll();
        ddc.manual_tick(std::round(slider), 50);
        Sleep(16);
    }
    settle(file);
    const auto drag_sets = sets_of(file);

    std::printf("auto, fast-changing video: %.1f s played, %zu ticks\n", played, ticks);
    std::printf("  writes: %zu (%.0f a minute), %zu distinct values, at most %zu in one second\n",
                auto_sets.size(), static_cast<double>(auto_sets.size()) * 60.0 / played,
                values.size(), busiest_second(auto_sets));
    std::printf("  then a still white picture: last value written %s (its level is 20)\n",
                settled_sets.empty() ? "-" : settled_sets.back().details.at(1).c_str());
    std::printf("manual, a one-second drag from 70 to 20: %zu writes, last %s\n", drag_sets.size(),
                drag_sets.empty() ? "-" : drag_sets.back().details.at(1).c_str());
    std::printf("  at most %zu in one second\n", busiest_second(drag_sets));
    return 0;
}
