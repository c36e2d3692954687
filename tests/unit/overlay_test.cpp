#include <gtest/gtest.h>

#include <cmath>

#include "engine/manual_overlay.h"
#include "support/engine_fakes.h"

TEST(OpacityToAlpha, Table) {
    const std::vector<std::pair<float, int>> cases = {
        {0, 0},    {0.5f, 1}, {0.78f, 1}, {1, 2},     {10, 25}, {30, 76},    {40, 102},
        {50, 127}, {89, 226}, {90, 229},  {100, 229}, {-5, 0},  {1e9f, 229}, {NAN, 0},
    };
    for (auto [percent, alpha] : cases) {
        EXPECT_EQ(opacity_to_alpha(percent), alpha) << percent;
    }
}

TEST(ManualOverlay, ApplyNowShowsAboveTheThresholdAndHidesBelow) {
    const std::vector<std::pair<float, std::string>> cases = {
        {0, "m.hide"},  {0.78f, "m.hide"},  {1, "m.show(2)"},
        {-3, "m.hide"}, {30, "m.show(76)"}, {100, "m.show(229)"},
    };
    for (auto [percent, call] : cases) {
        CallLog log;
        ManualOverlay overlay(std::make_unique<FakeSurface>(log, "m"));
        overlay.apply_now(percent);
        EXPECT_EQ(log.calls, std::vector<std::string>{call}) << percent;
        EXPECT_EQ(overlay.applied_opacity(), percent);
    }
}

TEST(ManualOverlay, TickAppliesOnlyMovesOfAtLeastOnePoint) {
    CallLog log;
    ManualOverlay overlay(std::make_unique<FakeSurface>(log, "m"));
    overlay.tick(0);  // -1 never applied: differs by 1, so the first tick hides
    EXPECT_EQ(log.calls, std::vector<std::string>{"m.hide"});
    log.clear();
    overlay.tick(0.9f);
    overlay.tick(NAN);
    EXPECT_TRUE(log.calls.empty());
    overlay.tick(30);
    overlay.tick(30.5f);
    overlay.tick(29.2f);
    EXPECT_EQ(log.calls, std::vector<std::string>{"m.show(76)"});
    overlay.apply_now(30.5f);  // an apply-now pass applies a small move too
    EXPECT_EQ(overlay.applied_opacity(), 30.5f);
}

TEST(ManualOverlay, DriveOffForms) {
    CallLog log;
    ManualOverlay overlay(std::make_unique<FakeSurface>(log, "m"));
    overlay.drive_off_tick();  // -1 -> 0: hides once
    overlay.drive_off_tick();
    EXPECT_EQ(log.calls, std::vector<std::string>{"m.hide"});
    EXPECT_EQ(overlay.applied_opacity(), 0.0f);
    log.clear();
    overlay.drive_off_now();  // always hides
    EXPECT_EQ(log.calls, std::vector<std::string>{"m.hide"});
    log.clear();
    // Selected again with opacity 0: apply-now hides, later ticks make no call.
    overlay.apply_now(0);
    overlay.tick(0);
    overlay.tick(0.5f);
    EXPECT_EQ(log.calls, std::vector<std::string>{"m.hide"});
}
