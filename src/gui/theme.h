#pragma once
// The colours the painter needs, already worked out. Which base colours a window uses and how
// the shades are derived from them is the application's choice (it fills this record once).
// In high-contrast mode the window replaces every colour with one the user chose for the whole
// system (`forced_colors`).

#include "gui/color.h"

namespace gui {

// No colour: an outline of this colour is not drawn.
inline constexpr Color no_color{0, 0, 0, 0};

struct ButtonColors {
    Color base;                     // normal, and while pressed
    Color hover;                    // while the pointer is over it
    Color text;                     // the label
    Color border = no_color;        // the edge, normally
    Color hover_border = no_color;  // the edge while the pointer is over it
};

struct Theme {
    Color background;  // the window
    Color text;        // text without a colour of its own
    ButtonColors primary;
    ButtonColors secondary;
    Color weak;            // rounded boxes: a shade set off from the background
    Color on_weak;         // text inside a rounded box
    Color control;         // an unchecked checkbox
    Color control_border;  // an unchecked checkbox's edge
    Color rail;            // the empty part of a slider's rail
    Color accent;          // a checked checkbox, the filled part of a rail, the handle
    Color accent_hover;    // the handle while hovered or dragged, a hovered checked box
    Color on_accent;       // the check mark
    Color focus_ring;
    Color scroll_indicator;       // the bar at the right edge while the content overflows
    Color box_border = no_color;  // the edge of a rounded box, where the look needs one
    float default_text_size = 16.0f;
    float corner_radius = 2.0f;
    // Texts are drawn in the colours of their place (window, box, button) even when the view
    // gave them a colour of their own: the user's colours come first.
    bool forced_colors = false;
};

// The colours a user picks for the whole system in high-contrast mode.
struct SystemColors {
    Color window;          // the background of windows
    Color window_text;     // text on it
    Color highlight;       // what is selected
    Color highlight_text;  // text on the selection
    Color button_face;     // buttons
    Color button_text;     // their labels
    Color gray_text;       // secondary marks
    bool operator==(const SystemColors&) const = default;
};

// `base` with every colour role taken from the system's: sizes stay as they are.
[[nodiscard]] Theme forced_colors(const Theme& base, const SystemColors& system);

}  // namespace gui
