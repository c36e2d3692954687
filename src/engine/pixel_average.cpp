#include "engine/pixel_average.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TENEBRYX_PIXEL_AVERAGE_SSE2 1
#endif

static_assert(std::endian::native == std::endian::little,
              "pixels are read as little-endian words: blue in the lowest byte");

namespace {

// Within one block the sums fit in 32 bits (255 x 2^16 < 2^24), which lets the compiler keep
// them in vector lanes; each block is then added to the 64-bit totals.
constexpr std::size_t block_pixels = std::size_t{1} << 16;

}  // namespace

namespace pixel_average_detail {

void add_bgrx_portable(ChannelSums& sums, const std::uint8_t* bgrx, std::size_t count) {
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
        sums.blue += b;
        sums.green += g;
        sums.red += r;
        bgrx += n * 4;
        count -= n;
    }
}

void add_bgrx_vector(ChannelSums& sums, const std::uint8_t* bgrx, std::size_t count) {
#if TENEBRYX_PIXEL_AVERAGE_SSE2
    // Four pixels at a time: keep one channel's bytes, then one sum-of-absolute-differences
    // against zero adds them up into two 64-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i blue_bytes = _mm_set1_epi32(0x000000FF);
    const __m128i green_bytes = _mm_set1_epi32(0x0000FF00);
    const __m128i red_bytes = _mm_set1_epi32(0x00FF0000);
    __m128i b = zero;
    __m128i g = zero;
    __m128i r = zero;
    const std::size_t quads = count / 4;
    for (std::size_t i = 0; i < quads; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgrx + i * 16));
        b = _mm_add_epi64(b, _mm_sad_epu8(_mm_and_si128(v, blue_bytes), zero));
        g = _mm_add_epi64(g, _mm_sad_epu8(_mm_and_si128(v, green_bytes), zero));
        r = _mm_add_epi64(r, _mm_sad_epu8(_mm_and_si128(v, red_bytes), zero));
    }
    auto lanes = [](__m128i v) {
        std::uint64_t halves[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), v);
        return halves[0] + halves[1];
    };
    // The byte sum takes each byte's value wherever it lies, so no shift is needed.
    sums.blue += lanes(b);
    sums.green += lanes(g);
    sums.red += lanes(r);
    add_bgrx_portable(sums, bgrx + quads * 16, count - quads * 4);
#else
    add_bgrx_portable(sums, bgrx, count);
#endif
}

}  // namespace pixel_average_detail

void ChannelSums::add_bgrx(const std::uint8_t* bgrx, std::size_t count) {
    pixels += count;
    pixel_average_detail::add_bgrx_vector(*this, bgrx, count);
}

ColorMean ChannelSums::mean() const {
    if (pixels == 0) return {};
    const double n = static_cast<double>(pixels);
    return {static_cast<float>(static_cast<double>(red) / n),
            static_cast<float>(static_cast<double>(green) / n),
            static_cast<float>(static_cast<double>(blue) / n)};
}
