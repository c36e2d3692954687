#include "engine/overlay.h"

#include <algorithm>

std::uint8_t opacity_to_alpha(float percent) {
    float fraction = percent / 100.0f;
    // The bound first: a NaN compares false, so max turns it into 0 (converting a NaN to an
    // integer would be undefined).
    fraction = std::max(0.0f, fraction);
    fraction = std::min(MAX_OVERLAY_OPACITY, fraction);
    float alpha = fraction * 255.0f;
    alpha = std::clamp(alpha, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(alpha);
}
