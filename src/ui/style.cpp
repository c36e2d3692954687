#include "ui/style.h"

namespace style {

namespace {

// The ratio of contrast between two colours (1 to 21).
float contrast(gui::Color a, gui::Color b) {
    const float la = gui::luminance(a) + 0.05f;
    const float lb = gui::luminance(b) + 0.05f;
    return la > lb ? la / lb : lb / la;
}

}  // namespace

// Every shade the window uses comes from here, and from one rule: a shade is a colour moved
// part of the way toward the palette's text colour, in sRGB. On this dark theme that means
// lighter, that is further from the window background:
//   weak background (rounded boxes)        background moved  8 %
//   secondary button, unchecked controls   background moved 16 %
//   checkbox edge, scroll indicator        background moved 40 %
//   hover ("stronger") of any fill         that fill moved  20 %
// The text paired with a fill is the palette's text colour when it reads well on it (a
// contrast of 4.5 to 1 or more), else white or black, whichever reads better.
gui::Theme make_theme(const Palette& p) {
    auto toward_text = [&p](gui::Color c, float amount) { return gui::mix(c, p.text, amount); };
    auto stronger = [&](gui::Color c) { return toward_text(c, 0.20f); };
    auto text_on = [&p](gui::Color fill) {
        if (contrast(p.text, fill) >= 4.5f) return p.text;
        const gui::Color white{255, 255, 255, 255};
        const gui::Color black{0, 0, 0, 255};
        return contrast(white, fill) >= contrast(black, fill) ? white : black;
    };

    gui::Theme t;
    t.background = p.background;
    t.text = p.text;
    t.weak = toward_text(p.background, 0.08f);
    t.on_weak = text_on(t.weak);
    t.primary = {p.primary, stronger(p.primary), text_on(p.primary)};
    const gui::Color secondary = toward_text(p.background, 0.16f);
    t.secondary = {secondary, stronger(secondary), text_on(secondary)};
    t.control = secondary;
    t.control_border = toward_text(p.background, 0.40f);
    t.rail = secondary;
    t.accent = p.primary;
    t.accent_hover = stronger(p.primary);
    t.on_accent = text_on(p.primary);
    t.focus_ring = p.text;
    t.scroll_indicator = t.control_border;
    t.default_text_size = default_text_size;
    t.corner_radius = 2.0f;
    return t;
}

}  // namespace style
