// The built program in the automatic overlay mode on two monitors side by side (the stand-in
// Xinerama heads: 1280x800 at 0,0 and 1024x768 to its right): each monitor's dimming window
// follows that monitor's own picture.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/monitor_heads.h"
#include "support/program_under_test.h"
#include "support/screen_cover.h"
#include "support/windows_probe.h"

using TwoMonitorsAuto = TwoHeadsTest;

TEST_F(TwoMonitorsAuto, EachMonitorTakesTheLevelOfItsOwnPicture) {
    const RECT first = TWO_HEADS[0];
    const RECT second = TWO_HEADS[1];
    BlackAndWhiteHeads covers;
    // Dark scenes at 60 % (alpha 153), bright ones at 20 % (alpha 51).
    ProgramUnderTest program(
        "dim_mode=overlay\nauto_overlay=true\noverlay_dark_level=60\noverlay_bright_level=20\n",
        L"--hidden");
    ASSERT_TRUE(program.started());
    std::vector<SeenDimmingWindow> seen;
    auto levels_are = [&](int on_first, int on_second) {
        return wait_until(
            [&] {
                seen = dimming_windows(program);
                return alpha_over(seen, first) == on_first && alpha_over(seen, second) == on_second;
            },
            std::chrono::seconds(30));
    };
    EXPECT_TRUE(levels_are(153, 51)) << describe(seen);

    // The pictures swap: so do the levels, each monitor on its own.
    covers.first.set_colour({255, 255, 255});
    covers.second.set_colour({0, 0, 0});
    EXPECT_TRUE(levels_are(51, 153)) << describe(seen);
}
