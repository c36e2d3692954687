#pragma once
// Plain geometry in logical pixels (before the monitor's scale factor).

namespace gui {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const Size&) const = default;
};

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    [[nodiscard]] float right() const { return x + width; }
    [[nodiscard]] float bottom() const { return y + height; }
    [[nodiscard]] Point center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    // Half-open on the far edges, so two touching rectangles never both hold a point.
    [[nodiscard]] bool contains(Point p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    [[nodiscard]] Rect inflated(float by) const {
        return {x - by, y - by, width + 2.0f * by, height + 2.0f * by};
    }
    bool operator==(const Rect&) const = default;
};

struct Padding {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;

    constexpr Padding() = default;
    // The same on all four sides.
    constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}  // NOLINT
    constexpr Padding(float vertical, float horizontal)
        : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
    constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}

    [[nodiscard]] float horizontal() const { return left + right; }
    [[nodiscard]] float vertical() const { return top + bottom; }
    bool operator==(const Padding&) const = default;
};

}  // namespace gui
