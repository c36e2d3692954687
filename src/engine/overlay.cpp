#include "engine/overlay.h"

#include <algorithm>

std::uint8_t opacity_to_alpha(float percent) {
    float fraction = percent / 100.0f;
    // max/min in this order also turn a NaN into 0.
    fraction = std::max(fraction, 0.0f);
    fraction = std::min(fraction, MAX_OVERLAY_OPACITY);
    float alpha = fraction * 255.0f;
    alpha = std::clamp(alpha, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(alpha);
}
