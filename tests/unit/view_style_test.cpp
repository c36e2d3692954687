// The shades derived from the dark palette keep their roles: a hover is visibly stronger, a
// rounded box stands off the background, and every label reads on its fill.
#include <gtest/gtest.h>

#include "ui/style.h"

namespace {

float contrast(gui::Color a, gui::Color b) {
    const float la = gui::luminance(a) + 0.05f;
    const float lb = gui::luminance(b) + 0.05f;
    return la > lb ? la / lb : lb / la;
}

}  // namespace

TEST(ViewStyle, DerivedShadesKeepTheirRoles) {
    const gui::Theme t = style::dark_theme();
    EXPECT_EQ(t.background, gui::Color::rgb(0x2B2D31));
    EXPECT_EQ(t.primary.base, gui::Color::rgb(0x5865F2));
    // Weak background and secondary buttons are set off from the window, the second more.
    EXPECT_GT(contrast(t.weak, t.background), 1.1f);
    EXPECT_GT(contrast(t.secondary.base, t.background), contrast(t.weak, t.background));
    // A hover is a stronger shade: further from the window background than the base.
    for (const gui::ButtonColors& b : {t.primary, t.secondary}) {
        EXPECT_GT(contrast(b.hover, t.background), contrast(b.base, t.background));
    }
    EXPECT_GT(contrast(t.accent_hover, t.background), contrast(t.accent, t.background));
    // Labels read on every fill they sit on, hovered or not.
    for (const gui::ButtonColors& b : {t.primary, t.secondary}) {
        EXPECT_GE(contrast(b.text, b.base), 4.5f);
        EXPECT_GE(contrast(b.text, b.hover), 3.0f);
    }
    EXPECT_GE(contrast(t.on_weak, t.weak), 4.5f);
    EXPECT_GE(contrast(style::white, t.weak), 4.5f);  // the tooltip's text on its bubble
}

TEST(ViewStyle, ThePaletteDecidesTheLabelColour) {
    // A light primary colour gets dark labels; the rule is not tied to this palette.
    style::Palette light = style::dark_palette;
    light.primary = gui::Color::rgb(0xF0E68C);
    EXPECT_EQ(style::make_theme(light).primary.text, (gui::Color{0, 0, 0, 255}));
    EXPECT_EQ(style::dark_theme().secondary.text, style::dark_palette.text);
}
