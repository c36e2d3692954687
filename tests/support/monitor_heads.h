#pragma once
// The displays of a test that runs with several monitors side by side (support/monitors.cmake):
// the heads the stand-in Xinerama library reports, which the test may change as a display
// plugged in or out would.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_cover.h"

class ProgramUnderTest;

// The heads the session starts with: 1280x800 at 0,0 (the primary) and 1024x768 to its right,
// on a 2304x800 screen; the strip beneath the second (1280..2304 x 768..800) is no monitor's.
inline const std::vector<RECT> TWO_HEADS = {{0, 0, 1280, 800}, {1280, 0, 2304, 768}};

// Whether this test runs with the stand-in heads (the session names their file).
[[nodiscard]] bool stand_in_heads();
// Makes the heads these (the first is the primary monitor) and has the system read the
// displays again, in a process of its own as a display change would; every top-level window
// is told. Returns whether the system took the change.
bool set_heads(const std::vector<RECT>& heads);
// The display monitors as the system lists them now, in its order.
[[nodiscard]] std::vector<RECT> display_monitors();

// A test on the session's heads: they are the two it starts with when the test begins, and are
// put back when it ends, whatever the test changed.
class TwoHeadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(stand_in_heads()) << "run through support/monitors_session.sh";
        ASSERT_TRUE(set_heads(TWO_HEADS));
    }
    void TearDown() override { (void)set_heads(TWO_HEADS); }
};

// Black over the first of the session's heads and white over the second, beneath the program's
// windows, for as long as it lives.
struct BlackAndWhiteHeads {
    ScreenCover first{TWO_HEADS[0].left, TWO_HEADS[0].top, TWO_HEADS[0].right - TWO_HEADS[0].left,
                      TWO_HEADS[0].bottom - TWO_HEADS[0].top, Rgb{0, 0, 0}};
    ScreenCover second{TWO_HEADS[1].left, TWO_HEADS[1].top, TWO_HEADS[1].right - TWO_HEADS[1].left,
                       TWO_HEADS[1].bottom - TWO_HEADS[1].top, Rgb{255, 255, 255}};
};

// A dimming window of the program as the system shows it.
struct SeenDimmingWindow {
    RECT rect{};
    bool visible = false;
    int alpha = -1;
};

// The program's dimming windows, and a line describing them for a failure message.
[[nodiscard]] std::vector<SeenDimmingWindow> dimming_windows(const ProgramUnderTest& program);
[[nodiscard]] std::string describe(const std::vector<SeenDimmingWindow>& windows);
// The alpha the window over the monitor shows: 0 while hidden, -1 with no window (or several).
[[nodiscard]] int alpha_over(const std::vector<SeenDimmingWindow>& windows, const RECT& monitor);
