#include "ui/level_window.h"

#include <algorithm>
#include <cmath>

#include "ui/style.h"

LevelPicture level_picture(const LevelShown& shown, const gui::Theme& theme,
                           const gui::TextMeasure& measure) {
    using gui::line_height;
    const float text_width = std::max(measure.line_width(shown.method, level_method_size),
                                      measure.line_width(shown.level, level_level_size));
    const float width = std::ceil(std::max(level_min_width, text_width + 2.0f * level_padding));
    const float texts = line_height(level_method_size) + line_height(level_level_size);
    const float bar = level_bar_gap + level_bar_height;
    const float height = std::ceil(texts + bar + 2.0f * level_padding);

    LevelPicture picture;
    picture.size = {width, height};
    auto& draw = picture.draw;
    draw.emplace_back(gui::FillRect{{0.0f, 0.0f, width, height}, theme.background});
    const gui::Color edge =
        theme.forced_colors ? theme.text : gui::mix(theme.background, theme.text, 0.18f);
    draw.emplace_back(
        gui::StrokeRect{{0.0f, 0.0f, width, height}, edge, 1.0f, level_corner_radius});

    // Without a bar the texts take its place in the middle.
    float y = shown.fraction ? level_padding : (height - texts) / 2.0f;
    const float inner = width - 2.0f * level_padding;
    // The method is a quiet label; in high contrast every text takes the user's text colour.
    const gui::Color method_colour = theme.forced_colors ? theme.text : style::grey;
    auto line = [&](const std::string& text, float size, gui::Color colour) {
        const gui::Rect rect{level_padding, y, inner, line_height(size)};
        draw.emplace_back(gui::TextLine{rect, text, size, colour, gui::TextAlign::Center});
        y += rect.height;
    };
    line(shown.method, level_method_size, method_colour);
    line(shown.level, level_level_size, theme.text);

    if (shown.fraction) {
        const float f =
            std::isnan(*shown.fraction) ? 0.0f : std::clamp(*shown.fraction, 0.0f, 1.0f);
        const gui::Rect rail{level_padding, y + level_bar_gap, inner, level_bar_height};
        const float radius = level_bar_height / 2.0f;
        draw.emplace_back(gui::FillRect{rail, theme.rail, radius});
        if (f > 0.0f) {
            draw.emplace_back(
                gui::FillRect{{rail.x, rail.y, rail.width * f, rail.height}, theme.accent, radius});
        }
    }
    return picture;
}
