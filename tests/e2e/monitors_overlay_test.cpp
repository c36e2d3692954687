// The built program on two monitors side by side (the stand-in Xinerama heads: 1280x800 at
// 0,0 and 1024x768 to its right, on a 2304x800 screen): one dimming window per monitor,
// covering exactly that monitor, and none over the strip beneath the smaller one; the windows
// follow a display that goes and one that comes.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>

#include "support/monitor_heads.h"
#include "support/program_under_test.h"
#include "support/windows_probe.h"

namespace {

struct Seen {
    RECT rect{};
    bool visible = false;
    int alpha = -1;
};

std::vector<Seen> dimming_windows(const ProgramUnderTest& program) {
    std::vector<Seen> seen;
    for (HWND w : program.windows(L"PureGdiOverlay", nullptr)) {
        Seen s;
        GetWindowRect(w, &s.rect);
        s.visible = IsWindowVisible(w) != FALSE;
        s.alpha = layered_alpha(w);
        seen.push_back(s);
    }
    return seen;
}

std::string text(const std::vector<Seen>& windows) {
    std::ostringstream out;
    out << windows.size() << " dimming windows";
    for (const Seen& s : windows) {
        out << "; " << (s.visible ? "shown" : "hidden") << " alpha " << s.alpha << " at "
            << s.rect.left << "," << s.rect.top << "-" << s.rect.right << "," << s.rect.bottom;
    }
    return out.str();
}

// Exactly one shown window over each monitor, covering it exactly, at the alpha; no other.
bool each_monitor_dimmed(const std::vector<Seen>& windows, const std::vector<RECT>& monitors,
                         int alpha) {
    if (windows.size() != monitors.size()) return false;
    for (const RECT& monitor : monitors) {
        int over = 0;
        for (const Seen& s : windows) {
            if (EqualRect(&s.rect, &monitor) && s.visible && s.alpha == alpha) ++over;
        }
        if (over != 1) return false;
    }
    return true;
}

class TwoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stand_in_heads()) << "run through support/monitors_session.sh";
        ASSERT_TRUE(set_heads(TWO_HEADS));
    }
    void TearDown() override { (void)set_heads(TWO_HEADS); }
};

}  // namespace

TEST_F(TwoMonitors, EachMonitorHasItsOwnDimmingWindowAndADisplayTakesItsWindowWithIt) {
    ProgramUnderTest program("overlay_opacity=30\n", L"--hidden");
    ASSERT_TRUE(program.started());
    std::vector<Seen> seen;
    ASSERT_TRUE(wait_until(
        [&] { return each_monitor_dimmed(seen = dimming_windows(program), TWO_HEADS, 76); },
        std::chrono::seconds(30)))
        << text(seen);

    // The strip beneath the smaller monitor belongs to no monitor: nothing dims it.
    const RECT gap{1280, 768, 2304, 800};
    for (const Seen& s : seen) {
        RECT common{};
        EXPECT_FALSE(IntersectRect(&common, &s.rect, &gap)) << text(seen);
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
        << text(seen);
    GetWindowRect(warmth.front(), &tint);
    EXPECT_TRUE(EqualRect(&tint, &TWO_HEADS[0]));

    // It comes back: it gets a window of its own, at the same level.
    ASSERT_TRUE(set_heads(TWO_HEADS));
    EXPECT_TRUE(wait_until(
        [&] { return each_monitor_dimmed(seen = dimming_windows(program), TWO_HEADS, 76); },
        std::chrono::seconds(20)))
        << text(seen);
}
