#include "engine/manual_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ManualOverlay::apply_now(float percent) {
    const std::uint8_t alpha = opacity_to_alpha(percent);
    if (alpha >= MIN_VISIBLE_ALPHA) {
        windows_->show_with_alpha(alpha);
    } else {
        windows_->hide();
    }
    applied_opacity_ = percent;
    applied_each_.clear();
}

void ManualOverlay::tick(float percent) {
    // After opacities of their own, one for all is applied whatever it is.
    if (!applied_each_.empty()) return apply_now(percent);
    // A comparison with a NaN is false, so a NaN does nothing.
    if (std::fabs(percent - applied_opacity_) >= 1.0f) apply_now(percent);
}

void ManualOverlay::show_or_hide(std::size_t monitor, std::uint8_t alpha) {
    if (alpha >= MIN_VISIBLE_ALPHA) {
        windows_->show_monitor_with_alpha(monitor, alpha);
    } else {
        windows_->hide_monitor(monitor);
    }
}

void ManualOverlay::apply_each_now(const std::vector<float>& percents) {
    applied_each_.resize(percents.size());
    for (std::size_t i = 0; i < percents.size(); ++i) {
        applied_each_[i] = opacity_to_alpha(percents[i]);
        show_or_hide(i, applied_each_[i]);
    }
    applied_opacity_ = std::numeric_limits<float>::quiet_NaN();
}

void ManualOverlay::tick_each(const std::vector<float>& percents) {
    if (applied_each_.size() != percents.size()) return apply_each_now(percents);
    // Compared as alphas: below the minimum one step of the level moves the opacity by less
    // than 1 %, and each step must show.
    for (std::size_t i = 0; i < percents.size(); ++i) {
        const std::uint8_t alpha = opacity_to_alpha(percents[i]);
        if (alpha == applied_each_[i]) continue;
        applied_each_[i] = alpha;
        show_or_hide(i, alpha);
    }
}

void ManualOverlay::drive_off_now() {
    windows_->hide();
    applied_opacity_ = 0.0f;
    applied_each_.clear();
}

void ManualOverlay::drive_off_tick() {
    const bool each_off = std::all_of(applied_each_.begin(), applied_each_.end(),
                                      [](std::uint8_t a) { return a == 0; });
    // A NaN (each monitor its own) compares false: judged by the monitors' own.
    if (std::fabs(0.0f - applied_opacity_) >= 1.0f || !each_off) drive_off_now();
}
