#pragma once
// Layout: a pure function of the element tree, the window's size and a text measurer. One
// flex algorithm lays out columns and rows alike, along either axis.

#include <string>
#include <vector>

#include "gui/element.h"
#include "gui/text.h"

namespace gui {

// The rectangle of one element (window coordinates, logical pixels), in the same shape as the
// element tree: children[i] belongs to the element's children[i].
struct LayoutNode {
    Rect bounds;
    std::vector<std::string> lines;  // a text's lines after wrapping; a button's label
    float text_size = 0.0f;          // the size the lines were measured at
    std::vector<LayoutNode> children;
};

// The height of a slider, handle included.
inline constexpr float slider_height = 16.0f;

[[nodiscard]] LayoutNode layout(const Element& root, Size window, const TextMeasure& measure,
                                float default_text_size);

// The layout of `element` on its own, given the room it may take, placed at `origin`.
[[nodiscard]] LayoutNode layout_at(const Element& element, Size room, Point origin,
                                   const TextMeasure& measure, float default_text_size);

}  // namespace gui
