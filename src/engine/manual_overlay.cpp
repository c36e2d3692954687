#include "engine/manual_overlay.h"

#include <cmath>

void ManualOverlay::apply_now(float percent) {
    const std::uint8_t alpha = opacity_to_alpha(percent);
    if (alpha >= MIN_VISIBLE_ALPHA) {
        window_->show_with_alpha(alpha);
    } else {
        window_->hide();
    }
    applied_opacity_ = percent;
}

void ManualOverlay::tick(float percent) {
    // A comparison with a NaN is false, so a NaN does nothing.
    if (std::fabs(percent - applied_opacity_) >= 1.0f) apply_now(percent);
}

void ManualOverlay::drive_off_now() {
    window_->hide();
    applied_opacity_ = 0.0f;
}

void ManualOverlay::drive_off_tick() {
    if (std::fabs(0.0f - applied_opacity_) >= 1.0f) drive_off_now();
}
