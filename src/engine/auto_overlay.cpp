#include "engine/auto_overlay.h"

std::uint8_t AutoOverlay::target_alpha(float dark_level, float bright_level) {
    const float level = scene_.level();
    const float opacity = dark_level + (bright_level - dark_level) * level;
    return opacity_to_alpha(opacity);
}

void AutoOverlay::show_or_hide(std::uint8_t alpha) {
    if (alpha >= MIN_VISIBLE_ALPHA) {
        window_->show_with_alpha(alpha);
    } else {
        window_->hide();
    }
}

void AutoOverlay::apply_now(float dark_level, float bright_level) {
    const std::uint8_t alpha = target_alpha(dark_level, bright_level);
    applied_alpha_ = alpha;
    show_or_hide(alpha);
}

void AutoOverlay::tick(float dark_level, float bright_level) {
    const std::uint8_t alpha = target_alpha(dark_level, bright_level);
    if (alpha == applied_alpha_) return;
    show_or_hide(alpha);
    applied_alpha_ = alpha;
}

void AutoOverlay::drive_off_now() {
    window_->hide();
    applied_alpha_ = 0;
}

void AutoOverlay::drive_off_tick() {
    if (applied_alpha_ != 0) drive_off_now();
}
