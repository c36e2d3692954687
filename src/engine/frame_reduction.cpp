#include "engine/frame_reduction.h"

#include <algorithm>
#include <cmath>

namespace {

int padded(int length, int levels) {
    const int block = 1 << levels;
    return (length + block - 1) / block * block;
}

}  // namespace

ReductionPlan plan_reduction(int width, int height, int levels) {
    ReductionPlan plan;
    plan.levels = levels;
    plan.padded_width = padded(width, levels);
    plan.padded_height = padded(height, levels);
    plan.read_width = plan.padded_width >> levels;
    plan.read_height = plan.padded_height >> levels;
    return plan;
}

int levels_for(int width, int height, int max_levels) {
    for (int levels = 0; levels < max_levels; ++levels) {
        const ReductionPlan plan = plan_reduction(width, height, levels);
        if (static_cast<long long>(plan.read_width) * plan.read_height <= read_budget_texels)
            return levels;
    }
    return std::max(max_levels, 0);
}

int trusted_levels(double gain_per_level, int cap) {
    constexpr double allowed_gain = 0.75;
    if (std::isnan(gain_per_level)) return 0;  // nothing known: reduce on the processor
    const double gain = std::fabs(gain_per_level);
    if (gain * cap <= allowed_gain) return cap;
    return static_cast<int>(allowed_gain / gain);
}

ChannelTotals sum_bgra(const std::uint8_t* data, int width, int height, std::size_t row_pitch) {
    ChannelTotals totals;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* texel = data + static_cast<std::size_t>(y) * row_pitch;
        // Per row in 32 bits: a row of 16384 texels of 255 stays far below the limit.
        std::uint32_t blue = 0, green = 0, red = 0;
        for (int x = 0; x < width; ++x, texel += 4) {
            blue += texel[0];
            green += texel[1];
            red += texel[2];
        }
        totals.blue += blue;
        totals.green += green;
        totals.red += red;
    }
    return totals;
}

ColorMean mean_from_level(const ChannelTotals& level_sums, const ReductionPlan& plan, int width,
                          int height) {
    // Each texel read back is the mean of a block of 4^levels texels of the padded picture.
    const double block = std::ldexp(1.0, 2 * plan.levels);
    const double pixels = static_cast<double>(width) * height;
    if (!(pixels > 0.0)) return {};
    const double scale = block / pixels;
    return {static_cast<float>(static_cast<double>(level_sums.red) * scale),
            static_cast<float>(static_cast<double>(level_sums.green) * scale),
            static_cast<float>(static_cast<double>(level_sums.blue) * scale)};
}

std::vector<std::uint8_t> noise_pattern(int width, int height) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t state = 0x2545F491u;
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        // xorshift32: cheap, and its bytes are independent enough for a rounding measure.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        texels[i + 0] = static_cast<std::uint8_t>(state);
        texels[i + 1] = static_cast<std::uint8_t>(state >> 8);
        texels[i + 2] = static_cast<std::uint8_t>(state >> 16);
        texels[i + 3] = 255;
    }
    return texels;
}

SurfaceBox capture_box(ScreenRotation rotation, int surface_width, int surface_height,
                       int capture_width, int capture_height) {
    const bool turned =
        rotation == ScreenRotation::Rotate90 || rotation == ScreenRotation::Rotate270;
    const int screen_width = turned ? surface_height : surface_width;
    const int screen_height = turned ? surface_width : surface_height;
    const int w = std::clamp(capture_width, 0, screen_width);
    const int h = std::clamp(capture_height, 0, screen_height);
    switch (rotation) {
        case ScreenRotation::Identity:
            return {0, 0, w, h};
        case ScreenRotation::Rotate180:
            return {surface_width - w, surface_height - h, surface_width, surface_height};
        case ScreenRotation::Rotate90:
            // The screen is the surface turned a quarter clockwise: the screen's top-left
            // corner is the surface's bottom-left one.
            return {0, surface_height - w, h, surface_height};
        case ScreenRotation::Rotate270:
            // A quarter anticlockwise: the screen's top-left is the surface's top-right.
            return {surface_width - h, 0, surface_width, w};
    }
    return {0, 0, w, h};
}
