// The built program with several stand-in monitors, driven with the mouse: every monitor takes
// the sliders (one reached both ways counted once), a hung monitor holds nothing back, a failing
// one is tried again until it takes the value, Auto writes each monitor at most once a second
// and ends on the picture's level, monitors that come, go and wake get the targets again, and
// the page's list leaves a monitor out and says which one refuses changes.
#include <windows.h>

#include <dbt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/ddc_program.h"
#include "support/program_under_test.h"
#include "support/screen_capture.h"
#include "support/screen_cover.h"
#include "support/standin_fixture.h"
#include "support/stored_edid.h"
#include "ui/style.h"
#include "ui/view.h"

using namespace std::chrono_literals;

namespace {

struct Started {
    ProgramUnderTest program;
    HWND window = nullptr;
};

// The program on its DDC/CI page, every monitor of the state file found and read.
bool start_on_ddc_page(Started& s, const StandinMonitorsFile& file, std::size_t reads_wanted) {
    if (!s.program.started()) return false;
    s.window = s.program.wait_for_visible_main_window();
    if (!s.window) return false;
    // Each monitor's worker reads both levels after the engine's scan.
    const bool read = wait_until(
        [&] {
            std::size_t reads = 0;
            for (const auto& e : file.events()) {
                if (e.event == "get" || (e.event == "i2c-read" && e.details.at(0) == "6e")) ++reads;
            }
            return reads >= reads_wanted;
        },
        20s);
    return read && open_ddc_page(s.window);
}

const DrawnWindow& ddc_page() {
    static const DrawnWindow page(state_showing(true, true, true));
    return page;
}

bool all_at(const StandinMonitorsFile& file, const std::vector<std::string>& names, int b) {
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& n) { return file.monitor(n).brightness == b; });
}

}  // namespace

TEST(DdcMonitorsEndToEnd, EveryMonitorTakesTheSliderAndOneReachedBothWaysCountsOnce) {
    StandinMonitorsFile file("every");
    // Alpha is reached over the system's API and, as "Twin", over NVAPI as well: the system
    // keeps the same EDID for it.
    StandinMonitor twin = nv_monitor("Twin", 70, 55);
    twin.serial = 77;
    const StoredEdid stored(standin_edid(twin));
    ASSERT_TRUE(stored.stored());
    StandinMonitor gamma = nv_monitor("Gamma", 70, 55);
    gamma.serial = 3;
    file.set({mc_monitor("Alpha", 70, 55), mc_monitor("Beta", 70, 55), twin, gamma});
    Started s;
    ASSERT_TRUE(start_on_ddc_page(s, file, 6));

    // Dragged from 70 to 40 at the pace of its label.
    auto brightness = [](float value) {
        AppState a = state_showing(true, true, true);
        a.settings.ddc_brightness = value;
        a.settings.ddc_contrast = 55;
        return a;
    };
    ASSERT_TRUE(drag_slider(s.window, brightness, "Brightness: {}%", 70, 40));
    ASSERT_TRUE(wait_until(
        [&] {
            return all_at(file, {"Alpha", "Beta", "Gamma"}, 40);
        },
        20s))
        << s.program.describe();

    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const auto w = standin_writes(file, name);
        ASSERT_FALSE(w.empty()) << name;
        EXPECT_EQ(w.back().value, 40) << name;
        // At most one write per 100 ms while the slider moves (start to start).
        for (std::size_t i = 1; i < w.size(); ++i) {
            EXPECT_GE(w[i].start_us - w[i - 1].start_us, 100'000) << name << " " << i;
        }
        EXPECT_TRUE(standin_writes(file, name, "12").empty()) << name;  // contrast as it was
    }
    // The second path to Alpha was never written, nor read beyond its EDID.
    for (const auto& e : file.events("Twin")) EXPECT_EQ(e.details.at(0), "a0") << e.event;
    EXPECT_EQ(file.monitor("Twin").brightness, 70);
}

TEST(DdcMonitorsEndToEnd, AMonitorThatHangsHoldsNothingElseBack) {
    StandinMonitorsFile file("hung");
    file.set({mc_monitor("Alpha", 70, 55), nv_monitor("Gamma", 70, 55)});
    Started s;
    ASSERT_TRUE(start_on_ddc_page(s, file, 4));
    // Alpha stops answering: its next transfer takes a minute.
    file.change("Alpha", [](StandinMonitor& m) { m.delay_ms = 60'000; });

    const gui::Rect slider = ddc_page().bounds("Brightness: {}%");
    press_slider_at(s.window, slider, 40);
    ASSERT_TRUE(wait_until([&] { return file.monitor("Gamma").brightness == 40; }, 20s));
    press_slider_at(s.window, slider, 30);
    ASSERT_TRUE(wait_until([&] { return file.monitor("Gamma").brightness == 30; }, 20s));

    // The overlay answers at once too.
    const DrawnWindow overlay_page(state_showing(false, true, true));
    click_at(s.window, ddc_page().bounds("Overlay").center());
    press_slider_at(s.window, overlay_page.bounds("Opacity: {}%"), 30);
    EXPECT_TRUE(wait_until([&] { return s.program.dims_with(76); }, 20s)) << s.program.describe();
    EXPECT_EQ(file.monitor("Alpha").brightness, 70);  // still in its first transfer
}

TEST(DdcMonitorsEndToEnd, AFailingMonitorIsTriedAgainUntilItTakesTheValue) {
    StandinMonitorsFile file("failing");
    file.set({mc_monitor("Alpha", 70, 55), nv_monitor("Gamma", 70, 55)});
    Started s;
    ASSERT_TRUE(start_on_ddc_page(s, file, 4));
    file.change("Alpha", [](StandinMonitor& m) { m.write_failures = 3; });
    file.clear_events();

    press_slider_at(s.window, ddc_page().bounds("Brightness: {}%"), 40);
    ASSERT_TRUE(wait_until([&] { return all_at(file, {"Alpha", "Gamma"}, 40); }, 20s));
    const auto w = standin_writes(file, "Alpha");
    ASSERT_EQ(w.size(), 4u);
    const std::int64_t least_gap_us[] = {100'000, 500'000, 2'000'000};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(w[i].ok) << i;
        EXPECT_EQ(w[i].value, 40) << i;
        EXPECT_GE(w[i + 1].start_us - w[i].end_us, least_gap_us[i]) << i;
    }
    EXPECT_TRUE(w[3].ok);
    EXPECT_EQ(standin_writes(file, "Gamma").size(), 1u);  // it took the value at once
}

TEST(DdcMonitorsEndToEnd, MonitorsThatArriveOrWakeGetTheTargetsAgain) {
    StandinMonitorsFile file("come-go");
    StandinMonitor delta = nv_monitor("Delta", 100, 55);
    delta.present = false;
    file.set({mc_monitor("Alpha", 70, 55), nv_monitor("Gamma", 70, 55), delta});
    Started s;
    ASSERT_TRUE(start_on_ddc_page(s, file, 4));
    press_slider_at(s.window, ddc_page().bounds("Brightness: {}%"), 40);
    ASSERT_TRUE(wait_until([&] { return all_at(file, {"Alpha", "Gamma"}, 40); }, 20s));
    const HWND listener = monitor_events_window(s.program);
    ASSERT_NE(listener, nullptr);

    // Delta is plugged in: the system reports the change of devices; once it settles, Delta is
    // found, read, and given the slider's value.
    file.change("Delta", [](StandinMonitor& m) { m.present = true; });
    PostMessageW(listener, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_TRUE(wait_until([&] { return file.monitor("Delta").brightness == 40; }, 20s));

    // Gamma is unplugged and the displays change: it is let go, and nothing more goes to it.
    file.change("Gamma", [](StandinMonitor& m) { m.present = false; });
    PostMessageW(listener, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));

    // Back from sleep, the monitors have reset themselves: the value is written again.
    file.change("Alpha", [](StandinMonitor& m) { m.brightness = 100; });
    PostMessageW(listener, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_TRUE(wait_until([&] { return file.monitor("Alpha").brightness == 40; }, 20s));
    // And on unlocking the session.
    file.change("Delta", [](StandinMonitor& m) { m.brightness = 100; });
    PostMessageW(listener, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    EXPECT_TRUE(wait_until([&] { return file.monitor("Delta").brightness == 40; }, 20s));

    // Gamma comes back later with a level of its own: found again, it gets the value.
    file.change("Gamma", [](StandinMonitor& m) {
        m.present = true;
        m.brightness = 90;
    });
    PostMessageW(listener, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_TRUE(wait_until([&] { return file.monitor("Gamma").brightness == 40; }, 20s));
}

TEST(DdcMonitorsEndToEnd, AutoWritesEachMonitorAtMostOnceASecondAndEndsOnThePicturesLevel) {
    StandinMonitorsFile file("auto");
    file.set({mc_monitor("Alpha", 50, 55), nv_monitor("Gamma", 50, 55)});
    Started s;
    ASSERT_TRUE(start_on_ddc_page(s, file, 4));
    const gui::Theme theme = style::dark_theme();
    DrawnWindow auto_page([] {
        AppState a = state_showing(true, true, true);
        a.settings.auto_ddc = true;
        return a;
    }());
    click_at(s.window, ddc_page().bounds("Auto").center());
    // Selected, under the pointer.
    ASSERT_TRUE(shows_filled(s.window, auto_page.bounds("Auto"), theme.primary.hover));

    // A picture that flickers between black and white over the whole screen for six seconds,
    // then stays white: the level of a bright scene (20).
    file.clear_events();
    {
        ScreenCover cover(0, 0, primary_width(), primary_height(), Rgb{0, 0, 0});
        const ULONGLONG until = GetTickCount64() + 6000;
        bool white = false;
        while (GetTickCount64() < until) {
            white = !white;
            cover.set_colour(white ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
            pump_messages_for(150);
        }
        cover.set_colour(Rgb{255, 255, 255});
        EXPECT_TRUE(wait_until([&] { return all_at(file, {"Alpha", "Gamma"}, 20); }, 30s));
    }
    for (const char* name : {"Alpha", "Gamma"}) {
        const auto w = standin_writes(file, name);
        ASSERT_GE(w.size(), 2u) << name;
        EXPECT_EQ(w.back().value, 20) << name;
        for (std::size_t i = 1; i < w.size(); ++i) {
            EXPECT_GE(w[i].start_us - w[i - 1].start_us, 1'000'000) << name << " " << i;
        }
    }
}

namespace {

MonitorReport listed_monitor(const char* name, bool accepting = true) {
    MonitorReport m;
    m.name = name;
    m.accepting = accepting;
    return m;
}

}  // namespace

// The page lists the monitors by name. Gamma's switch leaves it out: it is remembered in the
// settings file and no longer written. Alpha refusing changes says so beside its name, and the
// word goes once Alpha takes the value.
TEST(DdcMonitorsEndToEnd, TheListLeavesAMonitorOutAndSaysWhichOneRefusesChanges) {
    StandinMonitorsFile file("list");
    StandinMonitor gamma = nv_monitor("Gamma", 70, 55);
    gamma.serial = 5;
    file.set({mc_monitor("Alpha", 70, 55), gamma});
    Started s;
    ASSERT_TRUE(start_on_ddc_page(s, file, 4));
    AppState listed = state_showing(true, true, true);
    listed.ddc_monitors = {listed_monitor("Alpha"), listed_monitor("Gamma")};
    const DrawnWindow page(listed);
    ASSERT_TRUE(wait_until([&] { return page.window_shows(s.window, "Gamma"); }, 20s))
        << page.difference(s.window, "Gamma");

    click_at(s.window, page.bounds("Gamma").center());
    ASSERT_TRUE(wait_until(
        [&] {
            const auto text = s.program.settings_file();
            return text && text->find("\nddc_excluded_monitors=edid:TNB-1234-00000005\n") !=
                               std::string::npos;
        },
        20s))
        << s.program.settings_file().value_or("(no settings file)");
    file.clear_events();
    press_slider_at(s.window, page.bounds("Brightness: {}%"), 40);
    ASSERT_TRUE(wait_until([&] { return file.monitor("Alpha").brightness == 40; }, 20s));
    press_slider_at(s.window, page.bounds("Brightness: {}%"), 30);
    ASSERT_TRUE(wait_until([&] { return file.monitor("Alpha").brightness == 30; }, 20s));
    EXPECT_TRUE(standin_writes(file, "Gamma").empty()) << file.log();
    EXPECT_EQ(file.monitor("Gamma").brightness, 70);

    // Alpha stops taking changes.
    file.change("Alpha", [](StandinMonitor& m) { m.failing = true; });
    press_slider_at(s.window, page.bounds("Brightness: {}%"), 50);
    AppState refusing = listed;
    refusing.settings.ddc_excluded_monitors = {"edid:TNB-1234-00000005"};
    refusing.ddc_monitors[0].accepting = false;
    const DrawnWindow refusing_page(refusing);
    EXPECT_TRUE(
        wait_until([&] { return refusing_page.window_shows(s.window, not_accepting_text); }, 20s))
        << refusing_page.difference(s.window, not_accepting_text);
    EXPECT_EQ(file.monitor("Alpha").brightness, 30);

    // It takes them again: the value arrives at the next try, and the word goes.
    file.change("Alpha", [](StandinMonitor& m) { m.failing = false; });
    EXPECT_TRUE(wait_until([&] { return file.monitor("Alpha").brightness == 50; }, 30s));
    AppState accepting = refusing;
    accepting.ddc_monitors[0].accepting = true;
    const DrawnWindow accepting_page(accepting);
    const gui::Rect word = refusing_page.text_bounds(not_accepting_text);
    EXPECT_TRUE(wait_until([&] { return accepting_page.window_matches(s.window, word); }, 20s))
        << accepting_page.region_difference(s.window, word);
    EXPECT_TRUE(standin_writes(file, "Gamma").empty()) << file.log();
}
