#include <gtest/gtest.h>

#include <functional>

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
         [] { Settings s; s.auto_overlay = true; s.overlay_dark_level = 10; s.overlay_bright_level = 42; return s; }(),
         true, [](const Settings& s) { return s.overlay_dark_level == 15 && s.overlay_bright_level == 47; }},
        {"Auto overlay: one at the end stays there",
         [] { Settings s; s.auto_overlay = true; s.overlay_dark_level = 0; s.overlay_bright_level = 40; return s; }(),
         false, [](const Settings& s) { return s.overlay_dark_level == 0 && s.overlay_bright_level == 35; }},
        {"Auto DDC/CI darker lowers both brightness levels",
         [] { Settings s = ddc(50); s.auto_ddc = true; return s; }(),
         true, [](const Settings& s) { return s.ddc_dark_level == 75 && s.ddc_bright_level == 15; }},
        {"a step resumes a pause",
         [] { Settings s = overlay(40); s.paused = true; return s; }(),
         true, [](const Settings& s) { return !s.paused && s.overlay_opacity == 45; }},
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
    s.paused = true;
    set_quick_level(s, 50);
    EXPECT_EQ(s.overlay_opacity, 50);
    EXPECT_FALSE(s.auto_overlay);
    EXPECT_FALSE(s.paused);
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
    };
    Settings auto_overlay = overlay(0);
    auto_overlay.auto_overlay = true;  // dark 0, bright 40
    Settings auto_ddc = ddc(50);
    auto_ddc.auto_ddc = true;  // dark 80, bright 20
    Settings paused = overlay(40);
    paused.paused = true;
    Settings same = auto_overlay;
    same.overlay_bright_level = 0;
    const std::vector<Case> cases = {
        {overlay(40), {"Overlay", "40 %", 0.4f, false}, "Tenebryx \u2014 Overlay 40 %"},
        {overlay(33.6f), {"Overlay", "34 %", 0.336f, false}, "Tenebryx \u2014 Overlay 34 %"},
        {ddc(75), {"DDC/CI brightness", "75 %", 0.75f, false},
         "Tenebryx \u2014 DDC/CI brightness 75 %"},
        {auto_overlay, {"Auto overlay", "0\u201340 %", std::nullopt, false},
         "Tenebryx \u2014 Auto overlay 0\u201340 %"},
        {auto_ddc, {"Auto DDC/CI", "20\u201380 %", std::nullopt, false},
         "Tenebryx \u2014 Auto DDC/CI 20\u201380 %"},
        {same, {"Auto overlay", "0 %", std::nullopt, false}, "Tenebryx \u2014 Auto overlay 0 %"},
        {paused, {"Overlay", "Paused", std::nullopt, true}, "Tenebryx \u2014 Paused"},
    };
    for (const Case& c : cases) {
        const DimmingStatus status = dimming_status(c.settings);
        EXPECT_EQ(status.method, c.status.method) << c.tooltip;
        EXPECT_EQ(status.level, c.status.level) << c.tooltip;
        EXPECT_EQ(status.paused, c.status.paused) << c.tooltip;
        ASSERT_EQ(status.fraction.has_value(), c.status.fraction.has_value()) << c.tooltip;
        if (status.fraction) {
            EXPECT_NEAR(*status.fraction, *c.status.fraction, 1e-6) << c.tooltip;
        }
        EXPECT_EQ(tray_tooltip_text(c.settings), c.tooltip);
    }
}

TEST(Dimming, APauseShowsNothingAndKeepsTheLevels) {
    Settings s = ddc(30);
    s.overlay_opacity = 60;
    s.blue_light_enabled = true;
    s.auto_overlay = true;
    s.paused = true;
    const Settings shown = shown_settings(s);
    EXPECT_EQ(shown.overlay_opacity, 0);
    EXPECT_FALSE(shown.auto_overlay);
    EXPECT_FALSE(shown.blue_light_enabled);
    EXPECT_EQ(shown.ddc_brightness, 100);
    EXPECT_EQ(shown.ddc_contrast, s.ddc_contrast);
    s.paused = false;
    EXPECT_EQ(shown_settings(s), s);
}
