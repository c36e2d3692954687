// The built program over DDC/CI on two monitors side by side (the stand-in Xinerama heads:
// 1280x800 at 0,0 and 1024x768 to its right), each display with a DDC/CI monitor of its own (the
// stand-in dxva2.dll hangs "Left" on the first and "Right" on the second): with levels per
// monitor the page's slider of one writes that monitor alone, below the minimum the overlay over
// that monitor alone takes over from its brightness, and Auto sets each from its own picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "model/brightness_scale.h"
#include "support/ddc_program.h"
#include "support/monitor_heads.h"
#include "support/program_under_test.h"
#include "support/screen_cover.h"
#include "support/standin_fixture.h"
#include "support/windows_probe.h"

using namespace std::chrono_literals;

namespace {

// Left and Right start at these levels, which the settings below share with them: nothing has
// to be written to either to begin with.
constexpr int start_brightness = 70;
constexpr int start_contrast = 55;

// In DDC/CI by hand, each monitor at its own level (every one from the shared 70 / 55 until it
// is moved).
constexpr const char* per_monitor_ddc =
    "dim_mode=ddc_ci\nddc_warning_acknowledged=true\nsame_level=false\nddc_brightness=70\n"
    "ddc_contrast=55\n";

MonitorReport report(const char* key, const char* name) {
    MonitorReport m;
    m.key = key;
    m.name = name;
    return m;
}

// The DDC/CI page as the program draws it with both monitors found, Right at `right`.
AppState page_with(bool below_minimum, float right) {
    AppState s = state_showing(true, true, true);
    s.settings.same_level = false;
    s.settings.below_minimum = below_minimum;
    s.settings.ddc_brightness = start_brightness;
    s.settings.ddc_contrast = start_contrast;
    const char* names[] = {"Left", "Right"};
    for (int i = 0; i < 2; ++i) {
        DisplayInfo d;
        d.number = i + 1;
        d.name = names[i];
        d.key = std::string("key:") + names[i];
        d.ddc_monitors = {report(d.key.c_str(), names[i])};
        d.rect = {TWO_HEADS[i].left, TWO_HEADS[i].top, TWO_HEADS[i].right, TWO_HEADS[i].bottom};
        d.primary = i == 0;
        s.displays.push_back(d);
        s.ddc_monitors.push_back(d.ddc_monitors[0]);
    }
    set_monitor_level(s.settings, {"key:Right", 0, right, start_contrast});
    return s;
}

// The values the stand-ins took for a monitor's brightness, in order.
std::vector<int> brightness_writes(const StandinMonitorsFile& file, const std::string& monitor) {
    std::vector<int> values;
    for (const StandinWrite& w : standin_writes(file, monitor)) {
        if (w.ok) values.push_back(w.value);
    }
    return values;
}

class TwoDdcMonitors : public TwoHeadsTest {
  protected:
    // Left on the first display, Right on the second, both at `brightness`.
    void put_monitors(int brightness) {
        file.set({on_display(mc_monitor("Left", brightness, start_contrast), 1),
                  on_display(mc_monitor("Right", brightness, start_contrast), 2)});
    }

    // The program's window showing the DDC/CI page with a slider for each monitor.
    HWND start_on_page(ProgramUnderTest& program, bool below_minimum) {
        if (!program.started()) return nullptr;
        const HWND window = program.wait_for_visible_main_window();
        if (!window) return nullptr;
        const DrawnWindow page(page_with(below_minimum, start_brightness));
        const std::string label = "Right brightness: " + std::to_string(start_brightness) + "%";
        if (!wait_until([&] { return page.window_shows(window, label); }, 30s)) {
            ADD_FAILURE() << "no slider for each monitor: " << page.difference(window, label)
                          << "\nstand-in log:\n"
                          << file.log();
            return nullptr;
        }
        return window;
    }

    // Where the page draws Right's brightness slider, which the window shows unscrolled.
    static gui::Rect right_slider(bool below_minimum) {
        const gui::Rect slider =
            DrawnWindow(page_with(below_minimum, start_brightness)).bounds("Right brightness: {}%");
        EXPECT_LE(slider.bottom(), 560) << "the slider is scrolled out of the window";
        return slider;
    }

    StandinMonitorsFile file{"monitors-ddc"};
};

}  // namespace

TEST_F(TwoDdcMonitors, ADragOnTheSecondMonitorsSliderWritesThatMonitorAlone) {
    put_monitors(start_brightness);
    ProgramUnderTest program(per_monitor_ddc);
    const HWND window = start_on_page(program, false);
    ASSERT_NE(window, nullptr);

    // Dragged from 70 to 40 at the pace of its label: Right follows, Left is never written.
    ASSERT_TRUE(drag_slider(
        window, [](float v) { return page_with(false, v); }, "Right brightness: {}%",
        start_brightness, 40))
        << program.describe() << "\nstand-in log:\n"
        << file.log();
    EXPECT_TRUE(wait_until(
        [&] {
            const std::vector<int> w = brightness_writes(file, "Right");
            return !w.empty() && w.back() == 40;
        },
        10s))
        << file.log();
    EXPECT_EQ(file.monitor("Right").brightness, 40);
    for (int v : brightness_writes(file, "Right")) {
        EXPECT_GE(v, 40);
        EXPECT_LT(v, start_brightness);
    }
    EXPECT_TRUE(standin_writes(file, "Right", "12").empty()) << file.log();
    EXPECT_TRUE(standin_writes(file, "Left").empty()) << file.log();
    EXPECT_TRUE(standin_writes(file, "Left", "12").empty()) << file.log();
    EXPECT_EQ(file.monitor("Left").brightness, start_brightness);
    // The overlay has no part in it: no monitor is covered.
    const std::vector<SeenDimmingWindow> seen = dimming_windows(program);
    for (const RECT& head : TWO_HEADS) EXPECT_LE(alpha_over(seen, head), 0) << describe(seen);
}

TEST_F(TwoDdcMonitors, BelowItsMinimumTheSecondMonitorIsDimmedByItsOwnOverlayAlone) {
    put_monitors(start_brightness);
    ProgramUnderTest program((std::string(per_monitor_ddc) + "below_minimum=true\n").c_str());
    const HWND window = start_on_page(program, true);
    ASSERT_NE(window, nullptr);
    const gui::Rect slider = right_slider(true);
    const RECT first = TWO_HEADS[0];
    const RECT second = TWO_HEADS[1];
    std::vector<SeenDimmingWindow> seen;
    auto overlays_are = [&](int on_first, int on_second) {
        return wait_until(
            [&] {
                seen = dimming_windows(program);
                return alpha_over(seen, first) == on_first && alpha_over(seen, second) == on_second;
            },
            10s);
    };
    auto press_right_at = [&](float level) {
        click_at(window, {gui::slider_handle_x(slider, level, brightness_scale::BOTTOM),
                          slider.center().y});
    };

    // A press at -40: Right goes to its minimum, and its overlay covers 36 % (0.9 % a step).
    press_right_at(-40);
    EXPECT_TRUE(overlays_are(0, opacity_to_alpha(36))) << describe(seen);
    EXPECT_TRUE(wait_until([&] { return file.monitor("Right").brightness == 0; }, 10s))
        << file.log();
    EXPECT_EQ(brightness_writes(file, "Right"), std::vector<int>{0}) << file.log();

    // Further down the overlay alone goes on: Right, at its minimum, is written nothing more.
    press_right_at(-60);
    EXPECT_TRUE(overlays_are(0, opacity_to_alpha(54))) << describe(seen);
    EXPECT_EQ(brightness_writes(file, "Right"), std::vector<int>{0}) << file.log();
    EXPECT_EQ(file.monitor("Right").brightness, 0);

    // Back above the minimum: the overlay goes and Right comes up.
    press_right_at(30);
    EXPECT_TRUE(wait_until([&] { return file.monitor("Right").brightness == 30; }, 10s))
        << file.log();
    EXPECT_TRUE(overlays_are(0, 0)) << describe(seen);

    // Left kept its brightness throughout, uncovered.
    EXPECT_TRUE(standin_writes(file, "Left").empty()) << file.log();
    EXPECT_EQ(file.monitor("Left").brightness, start_brightness);
}

TEST_F(TwoDdcMonitors, AutoSetsEachMonitorFromItsOwnPicture) {
    put_monitors(50);
    BlackAndWhiteHeads covers;
    // A dark scene at 75 % brightness, a bright one at 25 %.
    ProgramUnderTest program(
        "dim_mode=ddc_ci\nddc_warning_acknowledged=true\nauto_ddc=true\nddc_dark_level=75\n"
        "ddc_bright_level=25\n",
        L"--hidden");
    ASSERT_TRUE(program.started());
    auto levels_are = [&](int on_left, int on_right) {
        return wait_until(
            [&] {
                return file.monitor("Left").brightness == on_left &&
                       file.monitor("Right").brightness == on_right;
            },
            30s);
    };
    EXPECT_TRUE(levels_are(75, 25)) << program.describe() << "\nstand-in log:\n" << file.log();

    // The pictures swap: so do the levels, each monitor on its own.
    covers.first.set_colour({255, 255, 255});
    covers.second.set_colour({0, 0, 0});
    EXPECT_TRUE(levels_are(25, 75)) << program.describe() << "\nstand-in log:\n" << file.log();
}
