/*
 * Turns one level into what a monitor is set to: a DDC/CI value, when it has a range, and an
 * overlay opacity. monitor_output joins the two conversions and derives the alpha from the
 * percentage. Levels pass through scale_level first, so out-of-range or NaN input is settled
 * there. Nothing is stored between calls.
 */
#include "model/brightness_scale.h"

#include <algorithm>
#include <cmath>

using namespace brightness_scale;

float scale_level(float level) {
    // std::clamp would hand a NaN back unchanged, and it would reach the rounding to an integer.
    if (std::isnan(level)) return TOP;
    return std::clamp(level, BOTTOM, TOP);
}

int ddc_value_for_level(float level, DdcRange range) {
    // Keeps the bounds of the clamp below in order: with minimum 80 and maximum 20, top is 80 and
    // every level gives 80.
    const int top = std::max(range.maximum, range.minimum);
    const float above = std::max(scale_level(level), MINIMUM) / TOP;  // 0..1
    const float value =
        static_cast<float>(range.minimum) + above * static_cast<float>(top - range.minimum);
    return std::clamp(static_cast<int>(std::lround(value)), range.minimum, top);
}

float level_for_ddc_value(int value, DdcRange range) {
    // Equal ends would divide by zero below.
    if (range.maximum <= range.minimum) return value >= range.maximum ? TOP : MINIMUM;
    const float share = static_cast<float>(value - range.minimum) /
                        static_cast<float>(range.maximum - range.minimum);
    return std::clamp(share * TOP, MINIMUM, TOP);
}

float overlay_percent_for_level(float level, bool answers_ddc) {
    const float l = scale_level(level);
    const float cap = MAX_OVERLAY_OPACITY * 100.0f;
    // Level -20 gives 90 * 20 / 100 = 18 % here, but 90 * 120 / 200 = 54 % without DDC/CI.
    if (answers_ddc) return l >= MINIMUM ? 0.0f : cap * (MINIMUM - l) / (MINIMUM - BOTTOM);
    return cap * (TOP - l) / (TOP - BOTTOM);
}

MonitorOutput monitor_output(float level, std::optional<DdcRange> ddc) {
    MonitorOutput out;
    if (ddc) out.ddc_value = ddc_value_for_level(level, *ddc);
    out.overlay_percent = overlay_percent_for_level(level, ddc.has_value());
    out.overlay_alpha = opacity_to_alpha(out.overlay_percent);
    return out;
}

float step_level(float level, float step, bool answers_ddc) {
    const float from = scale_level(level);
    if (std::isnan(step)) return from;
    float to = std::clamp(from + step, BOTTOM, TOP);
    // Crossing the minimum takes two steps: one onto it, the next past it.
    const bool crosses = (from > MINIMUM && to < MINIMUM) || (from < MINIMUM && to > MINIMUM);
    // From 5, a step of -10 lands on 0; starting at 0 is no crossing, so the next reaches -10.
    if (answers_ddc && crosses) to = MINIMUM;
    return to;
}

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
