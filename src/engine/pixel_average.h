#pragma once
// Averaging a captured picture: 32-bit pixels laid out blue, green, red, unused (the layout of
// a 32-bit device-independent bitmap), summed channel by channel in whole numbers.

#include <cstddef>
#include <cstdint>

#include "engine/scene.h"

struct ChannelSums {
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
    std::uint64_t pixels = 0;

    // Adds `count` pixels starting at `bgrx` (4 bytes each; any alignment).
    void add_bgrx(const std::uint8_t* bgrx, std::size_t count);
    // The mean of everything added; nothing added gives black.
    [[nodiscard]] ColorMean mean() const;
};

// The two ways of summing, exposed so that both are tested wherever the fast one exists.
namespace pixel_average_detail {
void add_bgrx_portable(ChannelSums& sums, const std::uint8_t* bgrx, std::size_t count);
// Uses the processor's vector unit where the build has one; otherwise the portable way.
void add_bgrx_vector(ChannelSums& sums, const std::uint8_t* bgrx, std::size_t count);
}  // namespace pixel_average_detail
