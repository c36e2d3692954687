#pragma once
// Colours as 8-bit RGBA, and the two operations the theme derives its shades with.

#include <cstdint>

namespace gui {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    // From components in 0..1, rounded to the nearest 8-bit step (halves round up).
    static constexpr Color from_unit(float r, float g, float b, float a = 1.0f) {
        return {unit_to_byte(r), unit_to_byte(g), unit_to_byte(b), unit_to_byte(a)};
    }
    static constexpr Color rgb(std::uint32_t hex) {
        return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                static_cast<std::uint8_t>(hex), 255};
    }
    bool operator==(const Color&) const = default;

  private:
    static constexpr std::uint8_t unit_to_byte(float unit) {
        if (!(unit > 0.0f)) return 0;  // NaN too
        if (unit >= 1.0f) return 255;
        return static_cast<std::uint8_t>(unit * 255.0f + 0.5f);
    }
};

// The colour `amount` of the way from `from` to `to` (0 gives `from`, 1 gives `to`), per
// channel in sRGB, alpha included.
[[nodiscard]] Color mix(Color from, Color to, float amount);

// Relative luminance (0 black .. 1 white) of the colour's sRGB channels.
[[nodiscard]] float luminance(Color c);

}  // namespace gui
