// The DDC/CI control with its real threads against our stand-in dxva2.dll and nvapi64.dll
// (this test's prefix has them in its system32): this thread plays the engine, cycle by cycle,
// while the monitors' workers and the scans run on threads of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/ddc_control.h"
#include "support/engine_fakes.h"
#include "support/standin_fixture.h"
#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

std::vector<StandinWrite> writes(const StandinMonitorsFile& file, const std::string& monitor,
                                 const std::string& code = "10") {
    return standin_writes(file, monitor, code);
}

class DdcControlStandins : public ::testing::Test {
  protected:
    void SetUp() override {
        const HMODULE nvapi = LoadLibraryExW(L"nvapi64.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        ASSERT_NE(nvapi, nullptr) << "run in the prefix with the stand-in monitors";
        FreeLibrary(nvapi);
    }

    // The control over the monitors of the state file, found and read.
    void start(DdcSpan settle = DISPLAY_CHANGE_SETTLE) {
        DdcOptions options;
        options.settle = settle;
        d = std::make_unique<DdcControllers>(enumerate_displays, SceneSampler{&sampler, &area},
                                             reporter(), options);
        const std::size_t expected = file.monitors().size();
        ASSERT_TRUE(cycle_until([&] {
            return report.size() == expected &&
                   std::all_of(report.begin(), report.end(), [](const MonitorReport& r) {
                       return r.brightness.has_value() && r.contrast.has_value();
                   });
        }));
    }

    // Engine cycles about every 5 ms, each ticking the manual controller with the sliders,
    // until the condition holds or 30 s pass.
    bool cycle_until(const std::function<bool()>& condition) {
        return wait_until(
            [&] {
                cycle();
                return condition();
            },
            30s, [] { Sleep(5); });
    }
    void cycle() {
        (void)d->poll();
        if (manual) d->manual_tick(brightness, contrast);
    }
    // The window's side: what the control tells it, on this thread, from `poll`.
    EngineReporter reporter() {
        return [this](const EngineReport& r) {
            if (const auto* found = std::get_if<DdcAvailabilityFound>(&r)) {
                available = found->available;
            }
            if (const auto* list = std::get_if<MonitorsFound>(&r)) {
                report = list->monitors;
                for (const auto& m : report) {
                    if (!m.accepting) ever_refused.push_back(m.name);
                }
            }
        };
    }
    bool at(const std::string& name, int b) { return file.monitor(name).brightness == b; }
    const MonitorReport* reported(const std::string& name) {
        for (const auto& m : report) {
            if (m.name == name) return &m;
        }
        return nullptr;
    }

    StandinMonitorsFile file{"control"};
    CallLog calls;
    FakeSampler sampler{calls};
    CaptureArea area{64, 48};
    bool available = false;
    std::unique_ptr<DdcControllers> d;
    std::vector<MonitorReport> report;
    std::vector<std::string> ever_refused;
    bool manual = false;
    float brightness = 50;
    float contrast = 50;
};

StandinMonitor delayed(StandinMonitor m, int ms) {
    m.delay_ms = ms;
    return m;
}

}  // namespace

TEST_F(DdcControlStandins, EveryMonitorOnBothPathsTakesTheSliders) {
    file.set(
        {mc_monitor("Alpha", 20, 20), mc_monitor("Beta", 30, 30), nv_monitor("Gamma", 40, 40)});
    start();
    EXPECT_TRUE(available);
    file.clear_events();
    d->manual_apply_now(33.5f, 60.4f);
    manual = true;
    brightness = 33.5f;
    contrast = 60.4f;
    ASSERT_TRUE(cycle_until([&] {
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            const StandinMonitor m = file.monitor(name);
            if (m.brightness != 34 || m.contrast != 60) return false;
        }
        return true;
    }));
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const auto w = writes(file, name);
        ASSERT_EQ(w.size(), 1u) << name;
        EXPECT_EQ(w[0].value, 34) << name;
        EXPECT_EQ(writes(file, name, "12").size(), 1u) << name;
    }
}

TEST_F(DdcControlStandins, AMonitorThatHangsHoldsNoOtherBack) {
    file.set({delayed(mc_monitor("Alpha", 70, 50), 0), mc_monitor("Beta", 70, 50)});
    start();
    // Alpha stops answering: its next transfer takes a minute.
    file.change("Alpha", [](StandinMonitor& m) { m.delay_ms = 60'000; });
    manual = true;
    for (int b = 69; b >= 40; --b) {
        brightness = static_cast<float>(b);
        cycle();
        Sleep(16);
    }
    // Every cycle came back at once, and Beta followed the drag to its end.
    EXPECT_TRUE(cycle_until([&] { return at("Beta", 40); }));
    EXPECT_EQ(file.monitor("Alpha").brightness, 70);
    EXPECT_TRUE(writes(file, "Alpha").empty());
    EXPECT_TRUE(ever_refused.empty());  // slow is not refusing
}

TEST_F(DdcControlStandins, WhileATransferIsUnderWayTheNewestTargetReplacesTheOthers) {
    file.set({mc_monitor("Alpha", 70, 50)});
    start();
    // Alpha's transfers wait until the test lets them go: thirty targets come in a row while
    // the first is under way (or before it starts), however slow the machine.
    file.change("Alpha", [](StandinMonitor& m) { m.delay_ms = standin_held; });
    file.clear_events();
    manual = true;
    for (int b = 69; b >= 40; --b) {
        brightness = static_cast<float>(b);
        cycle();
    }
    file.change("Alpha", [](StandinMonitor& m) { m.delay_ms = 0; });
    ASSERT_TRUE(cycle_until([&] { return at("Alpha", 40); }));
    const auto w = writes(file, "Alpha");
    ASSERT_FALSE(w.empty());
    EXPECT_LE(w.size(), 2u);
    EXPECT_EQ(w.back().value, 40);
}

TEST_F(DdcControlStandins, AFailedWriteIsTriedAgainAfterGrowingGapsUntilTheMonitorTakesIt) {
    StandinMonitor alpha = mc_monitor("Alpha", 50, 50);
    StandinMonitor gamma = nv_monitor("Gamma", 50, 50);
    file.set({alpha, gamma});
    start();
    file.change("Alpha", [](StandinMonitor& m) { m.write_failures = 3; });
    file.change("Gamma", [](StandinMonitor& m) { m.write_failures = 2; });
    file.clear_events();
    manual = true;
    brightness = 60;
    ASSERT_TRUE(cycle_until([&] { return at("Alpha", 60) && at("Gamma", 60); }));
    cycle_until([&] {
        return std::all_of(report.begin(), report.end(), [](const MonitorReport& r) {
            return r.accepting && r.brightness == 60;
        });
    });

    const auto a = writes(file, "Alpha");
    ASSERT_EQ(a.size(), 4u);
    const std::vector<std::int64_t> least_gap_us = {100'000, 500'000, 2'000'000};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(a[i].ok) << i;
        EXPECT_GE(a[i + 1].start_us - a[i].end_us, least_gap_us[i]) << i;
    }
    EXPECT_TRUE(a[3].ok);
    const auto g = writes(file, "Gamma");
    ASSERT_EQ(g.size(), 3u);
    EXPECT_TRUE(g[2].ok);
    // The window was told both were not accepting changes, and then that they were again.
    EXPECT_NE(std::find(ever_refused.begin(), ever_refused.end(), "Alpha"), ever_refused.end());
    EXPECT_NE(std::find(ever_refused.begin(), ever_refused.end(), "Gamma"), ever_refused.end());
    for (const auto& m : report) EXPECT_TRUE(m.accepting) << m.name;
}

TEST_F(DdcControlStandins, MonitorsThatComeAndGoAreFoundOnceTheChangeSettles) {
    file.set({mc_monitor("Alpha", 50, 50), nv_monitor("Gamma", 50, 50)});
    start(300ms);
    manual = true;
    brightness = 60;
    ASSERT_TRUE(cycle_until([&] { return at("Alpha", 60) && at("Gamma", 60); }));

    file.change("Gamma", [](StandinMonitor& m) { m.present = false; });
    d->displays_changed();
    ASSERT_TRUE(cycle_until([&] { return report.size() == 1; }));
    EXPECT_TRUE(available);

    // Back, with the level it came back with: read, then written where it differs.
    file.change("Gamma", [](StandinMonitor& m) {
        m.present = true;
        m.brightness = 100;
    });
    file.clear_events();
    d->displays_changed();
    ASSERT_TRUE(cycle_until([&] { return report.size() == 2 && at("Gamma", 60); }));
    EXPECT_EQ(writes(file, "Gamma").size(), 1u);
    EXPECT_TRUE(writes(file, "Alpha").empty());  // Alpha held 60 all along

    file.change("Alpha", [](StandinMonitor& m) { m.present = false; });
    file.change("Gamma", [](StandinMonitor& m) { m.present = false; });
    d->rescan();
    ASSERT_TRUE(cycle_until([&] { return report.empty(); }));
    EXPECT_FALSE(available);
}

TEST_F(DdcControlStandins, AfterWakingTheTargetsAreWrittenAgain) {
    file.set({mc_monitor("Alpha", 50, 50), nv_monitor("Gamma", 50, 50)});
    start();
    manual = true;
    brightness = 60;
    ASSERT_TRUE(cycle_until([&] { return at("Alpha", 60) && at("Gamma", 60); }));
    // Both came back from sleep at their own defaults.
    for (const char* name : {"Alpha", "Gamma"}) {
        file.change(name, [](StandinMonitor& m) { m.brightness = 100; });
    }
    d->monitors_woke();
    EXPECT_TRUE(cycle_until([&] { return at("Alpha", 60) && at("Gamma", 60); }));
}

TEST_F(DdcControlStandins, ALeftOutMonitorIsNotTouched) {
    file.set({mc_monitor("Alpha", 50, 50), nv_monitor("Gamma", 50, 50)});
    start();
    ASSERT_NE(reported("Gamma"), nullptr);
    d->set_excluded({reported("Gamma")->key});
    file.clear_events();
    manual = true;
    brightness = 60;
    ASSERT_TRUE(cycle_until([&] { return at("Alpha", 60) && reported("Gamma")->left_out; }));
    // A rescan reads the monitors again: Alpha, not Gamma. The next value Alpha takes comes
    // well after anything the rescan would have sent Gamma.
    file.clear_events();
    d->rescan();
    ASSERT_TRUE(cycle_until([&] {
        const auto e = file.events("Alpha");
        return std::count_if(e.begin(), e.end(),
                             [](const StandinEvent& x) { return x.event == "get"; }) >= 2;
    }));
    brightness = 61;
    ASSERT_TRUE(cycle_until([&] { return at("Alpha", 61); }));
    EXPECT_EQ(file.monitor("Gamma").brightness, 50);
    EXPECT_FALSE(file.events("Gamma").empty());  // the scan read its EDID
    for (const auto& e : file.events("Gamma")) EXPECT_EQ(e.details.at(0), "a0") << e.event;
}

TEST_F(DdcControlStandins, AMonitorWithoutContrastIsNotTakenForOneRefusingChanges) {
    StandinMonitor alpha = mc_monitor("Alpha", 70, 55);
    StandinMonitor gamma = nv_monitor("Gamma", 70, 55);
    alpha.refused = gamma.refused = {0x12};
    file.set({alpha, gamma});
    DdcOptions options;
    d = std::make_unique<DdcControllers>(enumerate_displays, SceneSampler{&sampler, &area},
                                         reporter(), options);
    // Both answered the contrast read, saying they have no such feature.
    const auto asked_contrast = [&](const std::string& name, const std::string& request) {
        const auto e = file.events(name);
        return std::any_of(e.begin(), e.end(), [&](const StandinEvent& x) {
            std::string line = x.event;
            for (const auto& detail : x.details) line += " " + detail;
            return line.find(request) != std::string::npos;
        });
    };
    ASSERT_TRUE(cycle_until([&] {
        return report.size() == 2 && reported("Alpha")->brightness == 70 &&
               reported("Gamma")->brightness == 70 && asked_contrast("Alpha", "get 12 fail") &&
               asked_contrast("Gamma", "51 82 01 12");
    }));
    // Whatever came after the answers has been taken in by now: the next brightness goes
    // through both monitors' workers after them.
    manual = true;
    brightness = 60;
    contrast = 55;
    d->manual_apply_now(60, 55);
    ASSERT_TRUE(cycle_until([&] {
        return reported("Alpha")->brightness == 60 && reported("Gamma")->brightness == 60;
    }));
    for (const char* name : {"Alpha", "Gamma"}) {
        EXPECT_EQ(reported(name)->contrast, std::nullopt) << name;
        EXPECT_TRUE(reported(name)->accepting) << name;
    }
    EXPECT_TRUE(ever_refused.empty());
}
