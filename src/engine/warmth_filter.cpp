#include "engine/warmth_filter.h"

#include <algorithm>
#include <cmath>

std::optional<std::uint8_t> warmth_alpha(float intensity) {
    float fraction = intensity / 100.0f;
    // The bound first: a NaN compares false and so becomes 0.
    fraction = std::max(0.0f, fraction);
    fraction = std::min(1.0f, fraction);
    const auto alpha = static_cast<std::uint8_t>(fraction * 0.03f * 255.0f);
    if (alpha != 0) return alpha;
    // The formula gives 0 below about 13 %; any visible intensity still gets the faintest tint.
    if (intensity >= 1.0f) return std::uint8_t{1};
    return std::nullopt;
}

void WarmthFilter::apply_intensity(float intensity) {
    if (const auto alpha = warmth_alpha(intensity)) {
        window_->show_with_alpha(*alpha);
    } else {
        window_->hide();
    }
}

void WarmthFilter::apply_now(bool enabled, float intensity) {
    if (enabled) {
        apply_intensity(intensity);
    } else {
        window_->hide();
    }
    applied_enabled_ = enabled;
    applied_intensity_ = intensity;
}

void WarmthFilter::tick(bool enabled, float intensity) {
    // Applied again when switched on or off, or when on and the intensity moved a whole step.
    const bool switched = enabled != applied_enabled_;
    const bool moved = enabled && std::fabs(intensity - applied_intensity_) >= 1.0f;
    if (switched || moved) apply_now(enabled, intensity);
}
