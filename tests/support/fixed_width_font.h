#pragma once
// A fake font for layout tests: every code point is half as wide as the text size, so widths
// are easy to write down (16 px text: 8 px a character).

#include "base/utf.h"
#include "gui/text.h"

class FixedWidthFont final : public gui::TextMeasure {
  public:
    [[nodiscard]] float line_width(std::string_view text, float size) const override {
        return static_cast<float>(decode_utf8(text).size()) * size * 0.5f;
    }
};
