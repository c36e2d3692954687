#pragma once
// Paint: turns the laid-out tree into a list of draw operations. The platform painter runs
// the list in order; nothing here knows how pixels are made.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gui/input.h"
#include "gui/layout.h"
#include "gui/theme.h"

namespace gui {

struct FillRect {
    Rect rect;
    Color color;
    float radius = 0.0f;
    bool operator==(const FillRect&) const = default;
};

struct StrokeRect {
    Rect rect;
    Color color;
    float width = 1.0f;
    float radius = 0.0f;
    bool operator==(const StrokeRect&) const = default;
};

struct FillCircle {
    Point center;
    float radius = 0.0f;
    Color color;
    bool operator==(const FillCircle&) const = default;
};

struct Polyline {
    std::vector<Point> points;
    Color color;
    float width = 1.0f;
    bool operator==(const Polyline&) const = default;
};

enum class TextAlign : unsigned char { Left, Center };

// One line of text, vertically centred in `rect` (whose height is the line height).
struct TextLine {
    Rect rect;
    std::string text;
    float size = 0.0f;
    Color color;
    TextAlign align = TextAlign::Left;
    bool operator==(const TextLine&) const = default;
};

using DrawOp = std::variant<FillRect, StrokeRect, FillCircle, Polyline, TextLine>;
using DrawList = std::vector<DrawOp>;

// Where a tooltip goes: directly above its target, centred on it, moved as needed to stay
// inside the window (it covers the target only when the window has no room above).
[[nodiscard]] LayoutNode layout_tooltip(const Element& tip, const Rect& target, Size window,
                                        const TextMeasure& measure, float default_text_size);

// The scroll indicator: a slim bar at the window's right edge whose length and place show
// which part of the content the window shows. None while the content fits.
inline constexpr float scroll_indicator_width = 4.0f;
inline constexpr float scroll_indicator_inset = 2.0f;  // from the right, top and bottom edges
inline constexpr float scroll_indicator_min_length = 24.0f;
[[nodiscard]] std::optional<Rect> scroll_indicator(const Interaction& interaction, Size window);

// One frame: the window's background, every element and the focus ring (moved up by the scroll
// offset), the scroll indicator while the content overflows, then the tooltip of the control
// the pointer rests on.
[[nodiscard]] DrawList paint(const Element& root, const LayoutNode& layout,
                             const Interaction& interaction, const Theme& theme, Size window,
                             const TextMeasure& measure);

}  // namespace gui
