// The built program on two monitors side by side (the stand-in Xinerama heads: 1280x800 at
// 0,0 and 1024x768 to its right, on a 2304x800 screen): one dimming window per monitor,
// covering exactly that monitor, and none over the strip beneath the smaller one; the windows
// follow a display that goes and one that comes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/system_displays.h"
#include "support/monitor_heads.h"
#include "support/program_under_test.h"
#include "support/screen_cover.h"
#include "support/windows_probe.h"

namespace {

// Exactly one shown window over each monitor, covering it exactly, at the alpha; no other.
bool each_monitor_dimmed(const std::vector<SeenDimmingWindow>& windows,
                         const std::vector<RECT>& monitors, int alpha) {
    if (windows.size() != monitors.size()) return false;
    for (const RECT& monitor : monitors) {
        int over = 0;
        for (const SeenDimmingWindow& s : windows) {
            if (EqualRect(&s.rect, &monitor) && s.visible && s.alpha == alpha) ++over;
        }
        if (over != 1) return false;
    }
    return true;
}

using TwoMonitors = TwoHeadsTest;

}  // namespace

// Whether a pixel shows white seen through a black layer of the alpha (within the display's
// rounding).
bool shows_white_through(int x, int y, int alpha) {
    const int expected = 255 * (255 - alpha) / 255;
    const Rgb seen = screen_pixel(x, y);
    return std::abs(seen.red - expected) <= 3 && std::abs(seen.green - expected) <= 3 &&
           std::abs(seen.blue - expected) <= 3;
}

TEST_F(TwoMonitors, EachMonitorHasItsOwnDimmingWindowAndADisplayTakesItsWindowWithIt) {
    // White everywhere beneath the program's windows, which go on top when they show.
    ScreenCover white(0, 0, 2304, 800, {255, 255, 255});
    ProgramUnderTest program("overlay_opacity=30\n", L"--hidden");
    ASSERT_TRUE(program.started());
    std::vector<SeenDimmingWindow> seen;
    ASSERT_TRUE(wait_until(
        [&] { return each_monitor_dimmed(seen = dimming_windows(program), TWO_HEADS, 76); },
        std::chrono::seconds(30)))
        << describe(seen);

    // The strip beneath the smaller monitor belongs to no monitor: nothing dims it.
    const RECT gap{1280, 768, 2304, 800};
    for (const SeenDimmingWindow& s : seen) {
        RECT common{};
        EXPECT_FALSE(IntersectRect(&common, &s.rect, &gap)) << describe(seen);
    }
    // As the screen shows it: both monitors dimmed to the end of each, the strip white.
    struct Point {
        int x, y, alpha;
    };
    for (const Point p : {Point{640, 400, 76}, Point{1279, 799, 76}, Point{1800, 400, 76},
                          Point{2303, 767, 76}, Point{1800, 784, 0}, Point{2303, 799, 0}}) {
        EXPECT_TRUE(wait_until([&] { return shows_white_through(p.x, p.y, p.alpha); },
                               std::chrono::seconds(10)))
            << "at " << p.x << "," << p.y << " expected white through alpha " << p.alpha
            << ", seen " << int(screen_pixel(p.x, p.y).red);
    }
    // The warm tint stays one window over the whole screen.
    const std::vector<HWND> warmth = program.windows(L"WarmthOverlay", nullptr);
    ASSERT_EQ(warmth.size(), 1u);
    RECT tint{};
    GetWindowRect(warmth.front(), &tint);
    const RECT screen{0, 0, 2304, 800};
    EXPECT_TRUE(EqualRect(&tint, &screen));

    // The second display goes: its window goes with it; the first keeps its own.
    ASSERT_TRUE(set_heads({TWO_HEADS[0]}));
    EXPECT_TRUE(wait_until(
        [&] { return each_monitor_dimmed(seen = dimming_windows(program), {TWO_HEADS[0]}, 76); },
        std::chrono::seconds(20)))
        << describe(seen);
    GetWindowRect(warmth.front(), &tint);
    EXPECT_TRUE(EqualRect(&tint, &TWO_HEADS[0]));

    // It comes back: it gets a window of its own, at the same level.
    ASSERT_TRUE(set_heads(TWO_HEADS));
    EXPECT_TRUE(wait_until(
        [&] { return each_monitor_dimmed(seen = dimming_windows(program), TWO_HEADS, 76); },
        std::chrono::seconds(20)))
        << describe(seen);
}

TEST_F(TwoMonitors, EachMonitorIsDimmedToItsOwnLevel) {
    // The monitors' identities, as the program finds them on this system.
    const std::vector<DisplayInfo> displays = list_displays(system_displays(), {});
    ASSERT_EQ(displays.size(), 2u);
    const std::string settings =
        "same_level=false\noverlay_opacity=30\nmonitor_levels=" + displays[0].key + ";10;50;50," +
        displays[1].key + ";60;50;50\n";
    ProgramUnderTest program(settings.c_str(), L"--hidden");
    ASSERT_TRUE(program.started());
    std::vector<SeenDimmingWindow> seen;
    // 10 % and 60 % of 255, each over its own monitor alone.
    const auto own_levels = [&] {
        seen = dimming_windows(program);
        return seen.size() == 2 &&
               std::count_if(seen.begin(), seen.end(),
                             [](const SeenDimmingWindow& w) {
                                 return EqualRect(&w.rect, &TWO_HEADS[0]) && w.visible &&
                                        w.alpha == 25;
                             }) == 1 &&
               std::count_if(seen.begin(), seen.end(), [](const SeenDimmingWindow& w) {
                   return EqualRect(&w.rect, &TWO_HEADS[1]) && w.visible && w.alpha == 153;
               }) == 1;
    };
    EXPECT_TRUE(wait_until(own_levels, std::chrono::seconds(30))) << describe(seen);
}
