#include "engine/scene.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint8_t round_channel(float value) {
    // max with the bound first turns a NaN into 0.
    value = std::max(0.0f, value);
    value = std::min(255.0f, value);
    return static_cast<std::uint8_t>(std::lround(value));
}

}  // namespace

Rgb to_rgb(ColorMean mean) {
    return {round_channel(mean.red), round_channel(mean.green), round_channel(mean.blue)};
}

float scene_level(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const float luma = (0.299f * red + 0.587f * green) + 0.114f * blue;
    const float percent = luma / 255.0f * 100.0f;
    float level = (percent - 35.0f) / 30.0f;
    level = std::max(level, 0.0f);
    level = std::min(level, 1.0f);
    return level;
}
