#include "engine/pixel_average.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "pixels are read as little-endian words: blue in the lowest byte");

namespace {

// Within one block the sums fit in 32 bits (255 x 2^16 < 2^24), which lets the compiler keep
// them in vector lanes; each block is then added to the 64-bit totals.
constexpr std::size_t block_pixels = std::size_t{1} << 16;

}  // namespace

void ChannelSums::add_bgrx(const std::uint8_t* bgrx, std::size_t count) {
    pixels += count;
    while (count > 0) {
        const std::size_t n = std::min(count, block_pixels);
        std::uint32_t b = 0;
        std::uint32_t g = 0;
        std::uint32_t r = 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t word;
            std::memcpy(&word, bgrx + i * 4, sizeof word);
            b += word & 0xFFu;
            g += (word >> 8) & 0xFFu;
            r += (word >> 16) & 0xFFu;
        }
        blue += b;
        green += g;
        red += r;
        bgrx += n * 4;
        count -= n;
    }
}

ColorMean ChannelSums::mean() const {
    if (pixels == 0) return {};
    const double n = static_cast<double>(pixels);
    return {static_cast<float>(static_cast<double>(red) / n),
            static_cast<float>(static_cast<double>(green) / n),
            static_cast<float>(static_cast<double>(blue) / n)};
}
