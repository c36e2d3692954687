#include "gui/theme.h"

namespace gui {

// The roles follow the system's own controls in high contrast: what is selected or checked
// takes the highlight, buttons the button colours with an edge in their text colour (the
// button face may be the window's colour), and every box and unchecked control an edge in the
// window's text colour, so that nothing relies on a shade to stand out.
Theme forced_colors(const Theme& base, const SystemColors& s) {
    Theme t = base;
    t.background = s.window;
    t.text = s.window_text;
    // A hover shows as an edge of another colour: the fill keeps its label readable.
    t.primary = {s.highlight, s.highlight, s.highlight_text, s.highlight, s.window_text};
    t.secondary = {s.button_face, s.button_face, s.button_text, s.button_text, s.highlight};
    t.weak = s.window;
    t.on_weak = s.window_text;
    t.box_border = s.window_text;
    t.control = s.window;
    t.control_border = s.window_text;
    t.rail = s.window_text;
    t.accent = s.highlight;
    t.accent_hover = s.highlight;
    t.on_accent = s.highlight_text;
    t.focus_ring = s.window_text;
    t.scroll_indicator = s.gray_text;
    t.forced_colors = true;
    return t;
}

}  // namespace gui
