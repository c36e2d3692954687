#pragma once
// Text as layout sees it: widths come from an injected measurer (GDI fonts in the product, a
// fixed-width fake in tests), heights from the size alone.

#include <string>
#include <string_view>
#include <vector>

namespace gui {

// Every line of text is this many times its size tall.
inline constexpr float line_height_factor = 1.3f;

[[nodiscard]] inline float line_height(float size) {
    return size * line_height_factor;
}

class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    // Width, in logical pixels, of one line of UTF-8 text drawn at `size` logical pixels.
    [[nodiscard]] virtual float line_width(std::string_view text, float size) const = 0;
};

// Breaks text at spaces into lines no wider than `max_width`; a word wider than that stands
// on a line of its own. Explicit line feeds always break.
[[nodiscard]] std::vector<std::string> wrap_lines(std::string_view text, float size,
                                                  float max_width, const TextMeasure& measure);

}  // namespace gui
