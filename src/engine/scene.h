#pragma once
// Measuring the primary monitor's picture for the automatic modes.

#include <cstdint>

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Returns the average colour of the rectangle (0, 0, width, height) of the screen.
class ColorSampler {
public:
    virtual ~ColorSampler() = default;
    virtual Rgb sample_color(int capture_width, int capture_height) = 0;
};

// 0 for a dark scene (luma at or below 35 %), 1 for a bright one (at or above 65 %).
[[nodiscard]] float scene_level(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
[[nodiscard]] inline float scene_level(Rgb c) { return scene_level(c.red, c.green, c.blue); }

// The area sampled: the primary monitor's size, read once when the engine starts.
struct SceneSampler {
    ColorSampler* sampler = nullptr;
    int capture_width = 0;
    int capture_height = 0;

    [[nodiscard]] float level() const {
        return scene_level(sampler->sample_color(capture_width, capture_height));
    }
};
