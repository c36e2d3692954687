#pragma once
// The colours the painter needs, already worked out. Which base colours a window uses and how
// the shades are derived from them is the application's choice (it fills this record once).

#include "gui/color.h"

namespace gui {

struct ButtonColors {
    Color base;   // normal, and while pressed
    Color hover;  // while the pointer is over it
    Color text;   // the label
};

struct Theme {
    Color background;  // the window
    Color text;        // text without a colour of its own
    ButtonColors primary;
    ButtonColors secondary;
    Color weak;            // rounded boxes: a shade set off from the background
    Color on_weak;         // text inside a rounded box
    Color control;         // an unchecked checkbox, the empty part of a slider's rail
    Color control_border;  // an unchecked checkbox's edge
    Color accent;          // a checked checkbox, the filled part of a rail, the handle
    Color accent_hover;    // the handle while hovered or dragged, a hovered checked box
    Color on_accent;       // the check mark
    Color focus_ring;
    Color scroll_indicator;  // the bar at the right edge while the content overflows
    float default_text_size = 16.0f;
    float corner_radius = 2.0f;
};

}  // namespace gui
