#include <gtest/gtest.h>

#include <cmath>

#include "support/engine_fakes.h"

using Calls = std::vector<std::string>;

TEST(WarmthAlpha, EveryWholeIntensityFollowsTheTable) {
    // 0 hidden; 1..26 -> 1; 27..39 -> 2; 40..52 -> 3; 53..65 -> 4; 66..78 -> 5; 79..91 -> 6;
    // 92..100 -> 7.
    const int first_of[] = {1, 27, 40, 53, 66, 79, 92, 101};
    EXPECT_EQ(warmth_alpha(0.0f), std::nullopt);
    for (int intensity = 1; intensity <= 100; ++intensity) {
        int expected = 0;
        while (intensity >= first_of[expected]) ++expected;
        EXPECT_EQ(warmth_alpha(static_cast<float>(intensity)),
                  std::optional<std::uint8_t>(expected))
            << intensity;
    }
}

TEST(WarmthAlpha, EdgeValues) {
    const std::vector<std::pair<float, std::optional<std::uint8_t>>> cases = {
        {0.5f, std::nullopt},  // below 1: hidden
        {0.99f, std::nullopt},
        {13, 1},  // by the minimum rule (the formula gives 0.99)
        {14, 1},  // by the formula (1.07)
        {27, 2},
        {26.0f, 1},
        {26.2f, 2},  // the step lies at about 26.14
        {-5, std::nullopt},
        {150, 7},  // clamped to 100 %
        {NAN, std::nullopt},
        {INFINITY, 7},
    };
    for (auto [intensity, alpha] : cases) {
        EXPECT_EQ(warmth_alpha(intensity), alpha) << intensity;
    }
}

namespace {

struct WarmthRig {
    CallLog log;
    WarmthFilter filter{std::make_unique<FakeSurface>(log, "warmth")};
    Calls take() {
        Calls calls = log.calls;
        log.clear();
        return calls;
    }
};

}  // namespace

TEST(WarmthFilter, ApplyNowShowsTheTableAlphaOrHides) {
    const std::vector<std::tuple<bool, float, const char*>> cases = {
        {true, 0, "warmth.hide"},      {true, 0.5f, "warmth.hide"},  {true, 1, "warmth.show(1)"},
        {true, 100, "warmth.show(7)"}, {true, 50, "warmth.show(3)"}, {false, 100, "warmth.hide"},
    };
    for (auto [enabled, intensity, call] : cases) {
        WarmthRig rig;
        rig.filter.apply_now(enabled, intensity);
        EXPECT_EQ(rig.take(), Calls{call}) << enabled << " " << intensity;
        rig.filter.apply_now(enabled, intensity);  // applies again, unconditionally
        EXPECT_EQ(rig.take(), Calls{call});
    }
}

TEST(WarmthFilter, OffMakesOneHideAndThenNothing) {
    WarmthRig rig;
    rig.filter.apply_now(false, 0);
    EXPECT_EQ(rig.take(), Calls{"warmth.hide"});
    for (float intensity : {0.0f, 40.0f, 100.0f}) rig.filter.tick(false, intensity);
    EXPECT_EQ(rig.take(), Calls{});  // slider moves while off do nothing

    // A fresh filter was never applied and starts "off": its ticks while off make no call.
    WarmthRig fresh;
    fresh.filter.tick(false, 0);
    EXPECT_EQ(fresh.take(), Calls{});
}

TEST(WarmthFilter, TickFollowsTogglesAndMovesOfAtLeastOnePoint) {
    WarmthRig rig;
    rig.filter.tick(true, 40);
    EXPECT_EQ(rig.take(), Calls{"warmth.show(3)"});
    rig.filter.tick(true, 40.9f);  // under 1 point
    rig.filter.tick(true, 39.2f);
    EXPECT_EQ(rig.take(), Calls{});
    rig.filter.tick(true, 41);  // 1 point: applied, though the alpha is the same
    EXPECT_EQ(rig.take(), Calls{"warmth.show(3)"});
    rig.filter.tick(true, 100);
    EXPECT_EQ(rig.take(), Calls{"warmth.show(7)"});
    rig.filter.tick(false, 100);  // off: hides at once
    EXPECT_EQ(rig.take(), Calls{"warmth.hide"});
    rig.filter.tick(false, 60);
    EXPECT_EQ(rig.take(), Calls{});
    rig.filter.tick(true, 60);  // on again with the intensity moved while off
    EXPECT_EQ(rig.take(), Calls{"warmth.show(4)"});
}

TEST(WarmthFilter, EnabledBelowOnePointIsHiddenYetCountsAsOn) {
    WarmthRig rig;
    rig.filter.apply_now(true, 0.5f);
    EXPECT_EQ(rig.take(), Calls{"warmth.hide"});
    rig.filter.tick(true, 0.5f);  // enabled has not changed: no call
    rig.filter.tick(true, 1.4f);  // 0.9 from the last applied
    EXPECT_EQ(rig.take(), Calls{});
    rig.filter.tick(true, 1.5f);  // 1.0 from it
    EXPECT_EQ(rig.take(), Calls{"warmth.show(1)"});
}
