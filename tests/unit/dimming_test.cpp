#include <gtest/gtest.h>

#include <functional>

#include "model/monitor_level.h"
#include "ui/dimming.h"

namespace {

Settings overlay(float opacity) {
    Settings s;
    s.overlay_opacity = opacity;
    return s;
}

Settings ddc(float brightness) {
    Settings s;
    s.dim_mode = DimMode::DdcCi;
    s.ddc_brightness = brightness;
    return s;
}

}  // namespace

TEST(Dimming, StepsMoveTheLevelOfTheMethodInUse) {
    struct Case {
        const char* name;
        Settings start;
        bool darker;
        std::function<bool(const Settings&)> expect;
    };
    const std::vector<Case> cases = {
        {"overlay darker by a step", overlay(40), true,
         [](const Settings& s) { return s.overlay_opacity == 45; }},
        {"overlay brighter by a step", overlay(40), false,
         [](const Settings& s) { return s.overlay_opacity == 35; }},
        {"a level between steps goes to the next one", overlay(42), true,
         [](const Settings& s) { return s.overlay_opacity == 45; }},
        {"and down to the one below", overlay(42), false,
         [](const Settings& s) { return s.overlay_opacity == 40; }},
        {"no darker than 100", overlay(100), true,
         [](const Settings& s) { return s.overlay_opacity == 100; }},
        {"no brighter than 0", overlay(2), false,
         [](const Settings& s) { return s.overlay_opacity == 0; }},
        {"DDC/CI darker is less brightness", ddc(70), true,
         [](const Settings& s) { return s.ddc_brightness == 65; }},
        {"DDC/CI brighter", ddc(70), false,
         [](const Settings& s) { return s.ddc_brightness == 75; }},
        {"a monitor's scale above 100 comes down into 0..100", ddc(120), true,
         [](const Settings& s) { return s.ddc_brightness == 95; }},
        {"the other method's level stays", overlay(40), true,
         [](const Settings& s) { return s.ddc_brightness == 50; }},
        {"Auto overlay: both levels together",
         [] {
             Settings s;
             s.auto_overlay = true;
             s.overlay_dark_level = 10;
             s.overlay_bright_level = 42;
             return s;
         }(),
         true,
         [](const Settings& s) {
             return s.overlay_dark_level == 15 && s.overlay_bright_level == 47;
         }},
        {"Auto overlay: one at the end stays there",
         [] {
             Settings s;
             s.auto_overlay = true;
             s.overlay_dark_level = 0;
             s.overlay_bright_level = 40;
             return s;
         }(),
         false,
         [](const Settings& s) {
             return s.overlay_dark_level == 0 && s.overlay_bright_level == 35;
         }},
        {"Auto DDC/CI darker lowers both brightness levels",
         [] {
             Settings s = ddc(50);
             s.auto_ddc = true;
             return s;
         }(),
         true,
         [](const Settings& s) { return s.ddc_dark_level == 75 && s.ddc_bright_level == 15; }},
    };
    for (const Case& c : cases) {
        Settings s = c.start;
        step_dimming(s, c.darker);
        EXPECT_TRUE(c.expect(s)) << c.name;
    }
}

TEST(Dimming, QuickLevelsDimByHandInTheMethodInUse) {
    Settings s = overlay(10);
    s.auto_overlay = true;
    set_quick_level(s, 50);
    EXPECT_EQ(s.overlay_opacity, 50);
    EXPECT_FALSE(s.auto_overlay);
    EXPECT_EQ(matching_quick_level(s), 50);

    Settings d = ddc(80);
    d.auto_ddc = true;
    set_quick_level(d, 25);
    EXPECT_EQ(d.ddc_brightness, 75);  // a quarter darker
    EXPECT_FALSE(d.auto_ddc);
    EXPECT_EQ(matching_quick_level(d), 25);
    set_quick_level(d, 0);
    EXPECT_EQ(d.ddc_brightness, 100);
    EXPECT_EQ(matching_quick_level(d), 0);

    EXPECT_EQ(matching_quick_level(overlay(40)), std::nullopt);
    Settings automatic = overlay(50);
    automatic.auto_overlay = true;
    EXPECT_EQ(matching_quick_level(automatic), std::nullopt);
}

TEST(Dimming, StatusReadsTheMethodAndTheLevel) {
    struct Case {
        Settings settings;
        DimmingStatus status;
        const char* tooltip;
        bool paused = false;
    };
    Settings auto_overlay = overlay(0);
    auto_overlay.auto_overlay = true;  // dark 0, bright 40
    Settings auto_ddc = ddc(50);
    auto_ddc.auto_ddc = true;  // dark 80, bright 20
    Settings same = auto_overlay;
    same.overlay_bright_level = 0;
    const std::vector<Case> cases = {
        {overlay(40), {"Overlay", "40 %", 0.4f, false}, "Tenebryx \u2014 Overlay 40 %"},
        {overlay(33.6f), {"Overlay", "34 %", 0.336f, false}, "Tenebryx \u2014 Overlay 34 %"},
        {ddc(75),
         {"DDC/CI brightness", "75 %", 0.75f, false},
         "Tenebryx \u2014 DDC/CI brightness 75 %"},
        {auto_overlay,
         {"Auto overlay", "0\u201340 %", std::nullopt, false},
         "Tenebryx \u2014 Auto overlay 0\u201340 %"},
        {auto_ddc,
         {"Auto DDC/CI", "20\u201380 %", std::nullopt, false},
         "Tenebryx \u2014 Auto DDC/CI 20\u201380 %"},
        {same, {"Auto overlay", "0 %", std::nullopt, false}, "Tenebryx \u2014 Auto overlay 0 %"},
        {overlay(40), {"Overlay", "Paused", std::nullopt, true}, "Tenebryx \u2014 Paused", true},
        {auto_ddc, {"Auto DDC/CI", "Paused", std::nullopt, true}, "Tenebryx \u2014 Paused", true},
    };
    for (const Case& c : cases) {
        const DimmingStatus status = dimming_status(c.settings, c.paused);
        EXPECT_EQ(status.method, c.status.method) << c.tooltip;
        EXPECT_EQ(status.level, c.status.level) << c.tooltip;
        EXPECT_EQ(status.paused, c.status.paused) << c.tooltip;
        ASSERT_EQ(status.fraction.has_value(), c.status.fraction.has_value()) << c.tooltip;
        if (status.fraction) {
            EXPECT_NEAR(*status.fraction, *c.status.fraction, 1e-6) << c.tooltip;
        }
        EXPECT_EQ(tray_tooltip_text(c.settings, c.paused), c.tooltip);
    }
}

TEST(Dimming, APauseShowsNothingAndKeepsTheLevels) {
    Settings s = ddc(30);
    s.overlay_opacity = 60;
    s.blue_light_enabled = true;
    s.auto_overlay = true;
    const Settings shown = shown_settings(s, true);
    EXPECT_EQ(shown.overlay_opacity, 0);
    EXPECT_FALSE(shown.auto_overlay);
    EXPECT_FALSE(shown.blue_light_enabled);
    EXPECT_EQ(shown.ddc_brightness, 100);
    EXPECT_EQ(shown.ddc_contrast, s.ddc_contrast);
    EXPECT_EQ(shown_settings(s, false), s);
}

namespace {

Settings below_minimum(float brightness) {
    Settings s = ddc(brightness);
    s.below_minimum = true;
    return s;
}

DisplayInfo display(int number, std::string key, ScreenRect rect, bool with_ddc,
                    bool primary = false) {
    DisplayInfo d;
    d.number = number;
    d.name = "Monitor " + std::to_string(number);
    d.key = std::move(key);
    d.rect = rect;
    d.primary = primary;
    if (with_ddc) d.ddc_monitors.push_back(MonitorReport{});
    return d;
}

// Two monitors side by side, the right one primary; only the left one answers DDC/CI.
const std::vector<DisplayInfo> two = {
    display(1, "left", {0, 0, 1280, 800}, true),
    display(2, "right", {1280, 0, 2304, 768}, false, true),
};

float own(const Settings& s, std::string_view key) {
    const MonitorLevel l = monitor_level(s, key);
    return s.dim_mode == DimMode::DdcCi ? l.ddc_brightness : l.overlay_opacity;
}

}  // namespace

TEST(Dimming, BelowTheMinimumAStepStopsOnItAndTheNextGoesPast) {
    struct Case {
        const char* what;
        float from;
        bool darker;
        std::optional<float> by;
        float to;
    };
    const Case cases[] = {
        {"down onto the minimum", 5, true, std::nullopt, 0},
        {"from the minimum on below it", 0, true, std::nullopt, -5},
        {"between steps: onto the minimum first", 3, true, std::nullopt, 0},
        {"a step that would cross it stops on it", 2, true, 5.0f, 0},
        {"then the same step goes past it", 0, true, 5.0f, -5},
        {"below it, further down", -40, true, std::nullopt, -45},
        {"no lower than the overlay's end", -98, true, std::nullopt, -100},
        {"up again onto the minimum", -3, false, std::nullopt, 0},
        {"a step up that would cross it stops on it", -2, false, 5.0f, 0},
        {"and from it on up the monitor's own range", 0, false, std::nullopt, 5},
        {"a level left below it by an older run is on the scale", -120, false, std::nullopt, -95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s = below_minimum(c.from);
        step_dimming(s, c.darker, c.by);
        EXPECT_FLOAT_EQ(s.ddc_brightness, c.to);
    }
    // Without the switch the minimum is the end; with the overlay there is no minimum.
    Settings plain = ddc(0);
    step_dimming(plain, true);
    EXPECT_EQ(plain.ddc_brightness, 0);
    Settings opacity = overlay(0);
    opacity.below_minimum = true;
    step_dimming(opacity, false);
    EXPECT_EQ(opacity.overlay_opacity, 0);
}

TEST(Dimming, ThePointerPicksTheMonitor) {
    struct Case {
        const char* what;
        std::vector<DisplayInfo> displays;
        std::optional<ScreenPoint> pointer;
        std::optional<std::size_t> found;
    };
    std::vector<DisplayInfo> no_primary = two;
    no_primary[1].primary = false;
    const Case cases[] = {
        {"inside the first", two, ScreenPoint{10, 10}, 0},
        {"inside the second", two, ScreenPoint{1500, 300}, 1},
        {"the first's right edge belongs to the second", two, ScreenPoint{1280, 0}, 1},
        {"below the shorter monitor: on none, the primary", two, ScreenPoint{1500, 790}, 1},
        {"no pointer: the primary", two, std::nullopt, 1},
        {"no primary: the first", no_primary, ScreenPoint{-5, -5}, 0},
        {"no monitor known", {}, ScreenPoint{10, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(display_at(c.displays, c.pointer), c.found);
    }
}

TEST(Dimming, AMonitorsStepMovesItsOwnLevelOnly) {
    Settings s = below_minimum(60);
    s.same_level = false;
    ASSERT_TRUE(levels_per_monitor(s));
    // A monitor without a level of its own starts from the shared one.
    step_monitor(s, two[0], true);
    EXPECT_EQ(own(s, "left"), 55);
    EXPECT_EQ(own(s, "right"), 60);
    EXPECT_EQ(s.ddc_brightness, 60);

    // The monitor with DDC/CI stops on its minimum; the one without has none to stop on.
    set_monitor_level(s, {"left", 0, 2, 50});
    set_monitor_level(s, {"right", 0, 2, 50});
    step_monitor(s, two[0], true, 5.0f);
    step_monitor(s, two[1], true, 5.0f);
    EXPECT_EQ(own(s, "left"), 0);
    EXPECT_EQ(own(s, "right"), -3);

    // The overlay's opacity per monitor.
    Settings o = overlay(20);
    o.same_level = false;
    step_monitor(o, two[1], true, 12.0f);
    EXPECT_EQ(own(o, "right"), 32);
    EXPECT_EQ(own(o, "left"), 20);

    // Auto moves one pair of levels for every monitor: nothing is per monitor then.
    o.auto_overlay = true;
    EXPECT_FALSE(levels_per_monitor(o));
}

TEST(Dimming, QuickLevelsSetEveryMonitor) {
    Settings s = ddc(80);
    s.same_level = false;
    set_monitor_level(s, {"left", 10, 30, 50});
    set_monitor_level(s, {"right", 10, 90, 50});
    EXPECT_EQ(matching_quick_level(s), std::nullopt);  // they differ
    set_quick_level(s, 25);
    EXPECT_EQ(s.ddc_brightness, 75);
    EXPECT_EQ(own(s, "left"), 75);
    EXPECT_EQ(own(s, "right"), 75);
    EXPECT_EQ(s.monitor_levels[0].overlay_opacity, 10);  // the other method's level stays
    EXPECT_EQ(matching_quick_level(s), 25);

    // Below the minimum a quick level may go on past it (as the command line's --set does);
    // without the switch it ends on the minimum.
    Settings below = below_minimum(50);
    set_quick_level(below, 130);
    EXPECT_EQ(below.ddc_brightness, -30);
    Settings plain = ddc(50);
    set_quick_level(plain, 130);
    EXPECT_EQ(plain.ddc_brightness, 0);
}

TEST(Dimming, StatusPerMonitor) {
    Settings s = overlay(40);
    s.same_level = false;
    set_monitor_level(s, {"left", 40, 50, 50});
    // While every monitor has the shared level, it reads as one.
    EXPECT_EQ(tray_tooltip_text(s, false), "Tenebryx \u2014 Overlay 40 %");
    set_monitor_level(s, {"right", 70, 50, 50});
    const DimmingStatus mixed = dimming_status(s, false);
    EXPECT_EQ(mixed.level, per_monitor_label);
    EXPECT_EQ(mixed.fraction, std::nullopt);
    EXPECT_EQ(tray_tooltip_text(s, false), "Tenebryx \u2014 Overlay Per monitor");
    EXPECT_EQ(tray_tooltip_text(s, true), "Tenebryx \u2014 Paused");

    const DimmingStatus right = monitor_dimming_status(s, two[1], false);
    EXPECT_EQ(right.method, "Overlay");
    EXPECT_EQ(right.level, "Monitor 2 \u2014 70 %");
    ASSERT_TRUE(right.fraction);
    EXPECT_NEAR(*right.fraction, 0.7f, 1e-6);

    // Below the minimum the bar runs over the whole scale.
    Settings below = below_minimum(0);
    below.same_level = false;
    set_monitor_level(below, {"left", 0, -50, 50});
    const DimmingStatus left = monitor_dimming_status(below, two[0], false);
    EXPECT_EQ(left.level, "Monitor 1 \u2014 -50 %");
    ASSERT_TRUE(left.fraction);
    EXPECT_NEAR(*left.fraction, 0.25f, 1e-6);
    EXPECT_EQ(dimming_status(below_minimum(-50), false).level, "-50 %");

    // Paused, a monitor reads as paused too; with the level shared it reads as the shared one.
    EXPECT_EQ(monitor_dimming_status(below, two[0], true).level, "Paused");
    EXPECT_EQ(monitor_dimming_status(overlay(40), two[0], false).level, "40 %");
}
