#include "desktop/app_icon.h"

#include <algorithm>
#include <cmath>

namespace {

// Catmull-Rom: sharp enough for 16 px icons, with little ringing.
float catmull_rom(float x) {
    x = std::fabs(x);
    if (x < 1.0f) return (1.5f * x - 2.5f) * x * x + 1.0f;
    if (x < 2.0f) return ((-0.5f * x + 2.5f) * x - 4.0f) * x + 2.0f;
    return 0.0f;
}

struct Tap {
    int index;
    float weight;
};

// For each output position, the source positions it reads and their normalised weights.
std::vector<std::vector<Tap>> filter_taps(int source_size, int target_size) {
    const float scale = static_cast<float>(source_size) / static_cast<float>(target_size);
    const float widen = std::max(scale, 1.0f);  // a reduction widens the filter over more pixels
    const float support = 2.0f * widen;
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(target_size));
    for (int i = 0; i < target_size; ++i) {
        const float centre = (static_cast<float>(i) + 0.5f) * scale;
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int last = std::min(source_size - 1, static_cast<int>(std::ceil(centre + support)));
        float total = 0.0f;
        auto& row = taps[static_cast<std::size_t>(i)];
        for (int j = first; j <= last; ++j) {
            const float weight = catmull_rom((static_cast<float>(j) + 0.5f - centre) / widen);
            if (weight == 0.0f) continue;
            row.push_back({j, weight});
            total += weight;
        }
        if (total != 0.0f) {
            for (auto& tap : row) tap.weight /= total;
        }
    }
    return taps;
}

}  // namespace

RgbaImage resize_rgba(const RgbaImage& source, int width, int height) {
    RgbaImage result;
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0 ||
        source.pixels.size() != static_cast<std::size_t>(source.width) * source.height * 4) {
        return result;
    }
    const auto sw = static_cast<std::size_t>(source.width);
    const auto sh = static_cast<std::size_t>(source.height);
    const auto tw = static_cast<std::size_t>(width);
    const auto th = static_cast<std::size_t>(height);

    // Premultiplied, so a transparent pixel's colour weighs nothing.
    std::vector<float> premultiplied(sw * sh * 4);
    for (std::size_t p = 0; p < sw * sh; ++p) {
        const float alpha = source.pixels[p * 4 + 3] / 255.0f;
        for (std::size_t c = 0; c < 3; ++c)
            premultiplied[p * 4 + c] = source.pixels[p * 4 + c] * alpha;
        premultiplied[p * 4 + 3] = source.pixels[p * 4 + 3];
    }

    const auto across = filter_taps(source.width, width);
    std::vector<float> wide(sh * tw * 4, 0.0f);
    for (std::size_t y = 0; y < sh; ++y) {
        for (std::size_t x = 0; x < tw; ++x) {
            float* out = &wide[(y * tw + x) * 4];
            for (const Tap& tap : across[x]) {
                const float* in =
                    &premultiplied[(y * sw + static_cast<std::size_t>(tap.index)) * 4];
                for (int c = 0; c < 4; ++c) out[c] += in[c] * tap.weight;
            }
        }
    }

    const auto down = filter_taps(source.height, height);
    result.width = width;
    result.height = height;
    result.pixels.assign(tw * th * 4, 0);
    for (std::size_t y = 0; y < th; ++y) {
        for (std::size_t x = 0; x < tw; ++x) {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (const Tap& tap : down[y]) {
                const float* in = &wide[(static_cast<std::size_t>(tap.index) * tw + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += in[c] * tap.weight;
            }
            const float alpha = std::clamp(sum[3], 0.0f, 255.0f);
            const auto stored_alpha = static_cast<std::uint8_t>(std::lround(alpha));
            std::uint8_t* out = &result.pixels[(y * tw + x) * 4];
            if (stored_alpha == 0) continue;  // fully transparent: no colour
            for (int c = 0; c < 3; ++c) {
                const float straight = std::clamp(sum[c], 0.0f, alpha) * 255.0f / alpha;
                out[c] = static_cast<std::uint8_t>(std::lround(straight));
            }
            out[3] = stored_alpha;
        }
    }
    return result;
}
