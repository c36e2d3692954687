// The brightness scale of one monitor: its own range over DDC/CI above 0, the overlay below.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/brightness_scale.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr DdcRange FULL{0, 100};

}  // namespace

TEST(BrightnessScale, WhatEachLevelAsksOfAMonitor) {
    struct Case {
        float level;
        std::optional<DdcRange> ddc;
        MonitorOutput out;
    };
    const Case cases[] = {
        // With DDC/CI: the monitor's own range above 0, then the overlay alone.
        {100, FULL, {100, 0.0f, 0}},
        {70, FULL, {70, 0.0f, 0}},
        {0.4f, FULL, {0, 0.0f, 0}},
        {0, FULL, {0, 0.0f, 0}},
        {-1, FULL, {0, 0.9f, 2}},
        {-50, FULL, {0, 45.0f, 114}},
        {-100, FULL, {0, 90.0f, 229}},
        {-250, FULL, {0, 90.0f, 229}},  // off the scale: its bottom
        {180, FULL, {100, 0.0f, 0}},
        {NaN, FULL, {100, 0.0f, 0}},
        // A monitor whose range is not 0..100.
        {70, DdcRange{0, 50}, {35, 0.0f, 0}},
        {50, DdcRange{10, 100}, {55, 0.0f, 0}},
        {0, DdcRange{10, 100}, {10, 0.0f, 0}},
        {-30, DdcRange{10, 100}, {10, 27.0f, 68}},
        {100, DdcRange{60, 20}, {60, 0.0f, 0}},  // upside down: its minimum alone
        // Without DDC/CI the whole scale is the overlay.
        {100, std::nullopt, {std::nullopt, 0.0f, 0}},
        {50, std::nullopt, {std::nullopt, 22.5f, 57}},
        {0, std::nullopt, {std::nullopt, 45.0f, 114}},
        {-100, std::nullopt, {std::nullopt, 90.0f, 229}},
        {NaN, std::nullopt, {std::nullopt, 0.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) +
                     (c.ddc ? " range " + std::to_string(c.ddc->minimum) + ".." +
                                  std::to_string(c.ddc->maximum)
                            : " without DDC/CI"));
        const MonitorOutput out = monitor_output(c.level, c.ddc);
        EXPECT_EQ(out.ddc_value, c.out.ddc_value);
        EXPECT_NEAR(out.overlay_percent, c.out.overlay_percent, 1e-4f);
        EXPECT_EQ(out.overlay_alpha, c.out.overlay_alpha);
    }
}

TEST(BrightnessScale, EveryValueOfTheMonitorsRangeReadsBackAsItself) {
    // The level shown for a value the monitor holds writes that same value again: adopting the
    // monitor's own level never moves it.
    for (const DdcRange range :
         {FULL, DdcRange{0, 50}, DdcRange{10, 100}, DdcRange{0, 255}, DdcRange{0, 7}}) {
        for (int value = range.minimum; value <= range.maximum; ++value) {
            const float level = level_for_ddc_value(value, range);
            EXPECT_GE(level, 0.0f);
            EXPECT_LE(level, 100.0f);
            EXPECT_EQ(ddc_value_for_level(level, range), value)
                << "range " << range.minimum << ".." << range.maximum << " value " << value;
        }
    }
    // Values outside the range it reported read as its ends.
    EXPECT_EQ(level_for_ddc_value(5, DdcRange{10, 100}), 0.0f);
    EXPECT_EQ(level_for_ddc_value(120, FULL), 100.0f);
    EXPECT_EQ(level_for_ddc_value(20, DdcRange{20, 20}), 100.0f);
}

TEST(BrightnessScale, GoingDarkerTheDdcValueNeverRisesAndTheOverlayNeverFalls) {
    for (const std::optional<DdcRange> ddc :
         {std::optional<DdcRange>(FULL), std::optional<DdcRange>(DdcRange{10, 60}),
          std::optional<DdcRange>()}) {
        MonitorOutput before = monitor_output(100, ddc);
        for (int level = 99; level >= -100; --level) {
            const MonitorOutput now = monitor_output(static_cast<float>(level), ddc);
            if (ddc) {
                EXPECT_LE(*now.ddc_value, *before.ddc_value) << level;
                // The overlay shows only once the monitor is at its minimum.
                if (now.overlay_alpha > 0) {
                    EXPECT_EQ(*now.ddc_value, ddc->minimum) << level;
                }
            }
            EXPECT_GE(now.overlay_alpha, before.overlay_alpha) << level;
            before = now;
        }
    }
}

TEST(BrightnessScale, AStepStopsOnTheMinimumBeforeGoingPastIt) {
    struct Case {
        float level, step;
        bool ddc;
        float to;
    };
    const Case cases[] = {
        {10, -5, true, 5},
        {5, -5, true, 0},
        {3, -5, true, 0},
        {0, -5, true, -5},
        {-5, -5, true, -10},
        {-3, 5, true, 0},
        {0, 5, true, 5},
        {-98, -5, true, -100},
        {98, 5, true, 100},
        {100, -200, true, 0},
        {-100, 200, true, 0},
        {NaN, -5, true, 95},
        {40, NaN, true, 40},
        // Without DDC/CI there is no minimum of the monitor's own to stop on.
        {3, -5, false, -2},
        {-3, 5, false, 2},
        {-98, -5, false, -100},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(step_level(c.level, c.step, c.ddc), c.to)
            << c.level << (c.step > 0 ? " +" : " ") << c.step << (c.ddc ? " DDC/CI" : "");
    }
}
