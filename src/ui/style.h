#pragma once
// The main window's look: the dark theme's base colours, the fixed text colours, the text
// sizes, and the theme the painter uses (derived from the base colours in style.cpp).

#include "gui/color.h"
#include "gui/theme.h"

namespace style {

// The base colours of the window's dark theme.
struct Palette {
    gui::Color background;
    gui::Color text;
    gui::Color primary;
    gui::Color success;
    gui::Color warning;
    gui::Color danger;
};

inline constexpr Palette dark_palette{
    gui::Color::rgb(0x2B2D31), gui::Color::from_unit(0.9f, 0.9f, 0.9f),
    gui::Color::rgb(0x5865F2), gui::Color::rgb(0x12664F),
    gui::Color::rgb(0xFFC14E), gui::Color::rgb(0xC3423F),
};

// Fixed text colours, the same whatever the theme.
inline constexpr gui::Color orange = gui::Color::from_unit(1.0f, 0.7f, 0.3f);  // blue-light title
inline constexpr gui::Color amber = gui::Color::from_unit(1.0f, 0.6f, 0.2f);   // DDC/CI warning
inline constexpr gui::Color light_red = gui::Color::from_unit(1.0f, 0.4f, 0.4f);  // not detected
inline constexpr gui::Color grey = gui::Color::from_unit(0.5f, 0.5f, 0.5f);   // "Not working? Try"
inline constexpr gui::Color white = gui::Color::from_unit(1.0f, 1.0f, 1.0f);  // tooltip text

// Text sizes in logical pixels; every line is 1.3 times its size tall.
inline constexpr float default_text_size = 16.0f;  // also section titles
inline constexpr float heading_size = 20.0f;       // warning and not-detected titles
inline constexpr float blue_light_title_size = 15.0f;
inline constexpr float small_size = 14.0f;  // header checkboxes' texts, tooltip
inline constexpr float hint_size = 12.0f;   // "Not working? Try"

// The theme of the main window, every shade worked out from the palette.
[[nodiscard]] gui::Theme make_theme(const Palette& palette);
[[nodiscard]] inline gui::Theme dark_theme() {
    return make_theme(dark_palette);
}

}  // namespace style
