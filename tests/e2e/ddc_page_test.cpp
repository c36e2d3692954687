// The DDC/CI page of the built program with a stand-in monitor, driven with the mouse: its
// sliders start at the monitor's levels, moving one writes the monitor, and once the monitor
// is gone a rescan brings up the not-detected page, from which "Switch to Overlay" returns.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/ddc_program.h"
#include "support/program_under_test.h"
#include "support/screen_capture.h"
#include "support/standin_fixture.h"
#include "ui/style.h"

using namespace std::chrono_literals;

namespace {

// The values written to one feature (two hex digits), in order.
std::vector<int> writes(const StandinMonitorsFile& file, const std::string& code) {
    std::vector<int> out;
    for (const auto& e : file.events("Alpha")) {
        if (e.event == "set" && e.details.size() == 3 && e.details[0] == code &&
            e.details[2] == "ok") {
            out.push_back(std::stoi(e.details[1]));
        }
    }
    return out;
}

std::size_t reads(const StandinMonitorsFile& file) {
    const auto events = file.events("Alpha");
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [](const StandinEvent& e) {
            return e.event == "get" && e.details.size() == 2 && e.details[1] == "ok";
        }));
}

}  // namespace

TEST(DdcPageEndToEnd, SlidersStartAtTheMonitorWriteItAndARescanFindsItGone) {
    const gui::Theme theme = style::dark_theme();
    StandinMonitorsFile file("page");
    file.set({mc_monitor("Alpha", 70, 55)});
    ProgramUnderTest program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_until([&] { return program.engine_is_cycling(); }, 20s));
    // The engine's look for the monitor at start-up reads its two levels.
    ASSERT_TRUE(wait_until([&] { return reads(file) >= 2; }, 20s)) << file.log();
    file.clear_events();

    // The DDC/CI tab: the method changes at once (the monitor's worker reads its two levels
    // and writes those of the sliders that differ); "I Understand" applies again.
    const DrawnWindow overlay_page(state_showing(false, false, true));
    const DrawnWindow warning_page(state_showing(true, false, true));
    // The page lists the one monitor found, above the rescan.
    const DrawnWindow ddc_page([] {
        AppState s = state_showing(true, true, true);
        MonitorReport alpha;
        alpha.name = "Alpha";
        s.ddc_monitors = {alpha};
        return s;
    }());
    click_at(window, overlay_page.bounds("DDC/CI").center());
    click_at(window, warning_page.bounds("I Understand").center());
    ASSERT_TRUE(shows_filled(window, ddc_page.bounds("Manual"), theme.primary.base));
    ASSERT_TRUE(wait_until([&] { return reads(file) >= 2; }, 10s));
    // Both passes found the sliders where the monitor is: nothing was written, and the monitor
    // keeps its levels. Sliders at any other value would have been written to it.
    EXPECT_TRUE(writes(file, "10").empty());
    EXPECT_TRUE(writes(file, "12").empty());
    EXPECT_EQ(file.monitor("Alpha").brightness, 70);
    EXPECT_EQ(file.monitor("Alpha").contrast, 55);
    const ScreenCapture page = capture_client(window);
    EXPECT_TRUE(save_png(page, (screenshot_folder() / "program-ddc.png").string()));

    // Pressed on its handle and moved down to 40: every value the slider passed through on the
    // way may be written, its last one is, and the press on the handle itself wrote nothing.
    auto brightness = [](float value) {
        AppState s = state_showing(true, true, true);
        s.settings.ddc_brightness = value;
        s.settings.ddc_contrast = 55;
        return s;
    };
    EXPECT_FALSE(DrawnWindow(brightness(40)).window_shows(window, "Brightness: 40%"));  // 70 yet
    ASSERT_TRUE(drag_slider(window, brightness, "Brightness: {}%", 70, 40))
        << program.describe() << "\nstand-in log:\n"
        << file.log();
    // The stand-in logs a write after it has changed the monitor: wait for the log.
    EXPECT_TRUE(wait_until(
        [&] {
            const std::vector<int> w = writes(file, "10");
            return !w.empty() && w.back() == 40;
        },
        10s))
        << "stand-in log:\n"
        << file.log();
    EXPECT_EQ(file.monitor("Alpha").brightness, 40);
    const std::vector<int> written = writes(file, "10");
    for (int v : written) {
        EXPECT_GE(v, 40);
        EXPECT_LT(v, 70);
    }
    EXPECT_TRUE(writes(file, "12").empty()) << file.log();
    EXPECT_EQ(file.monitor("Alpha").contrast, 55);

    // The monitor is unplugged; a rescan finds nothing and the page says so, without another
    // action of the user.
    const DrawnWindow not_detected(state_showing(true, true, false));
    const gui::Rect switch_button = not_detected.bounds("Switch to Overlay");
    EXPECT_FALSE(filled_now(window, switch_button, theme.primary.base));  // not there yet
    file.change("Alpha", [](StandinMonitor& m) { m.present = false; });
    click_at(window, ddc_page.bounds("🔄 Rescan DDC").center());
    ASSERT_TRUE(shows_filled(window, switch_button, theme.primary.base));
    EXPECT_TRUE(save_png(capture_client(window),
                         (screenshot_folder() / "program-ddc-not-detected.png").string()));

    // "Switch to Overlay" is a working button there: the Overlay page's slider dims the screen.
    click_at(window, switch_button.center());
    auto opacity = [](float value) {
        AppState s = state_showing(false, true, false);
        s.settings.overlay_opacity = value;
        return s;
    };
    EXPECT_TRUE(drag_slider(window, opacity, "Opacity: {}%", 0, 30)) << program.describe();
    EXPECT_TRUE(wait_until([&] { return program.dims_with(76); }, 10s)) << program.describe();
}
