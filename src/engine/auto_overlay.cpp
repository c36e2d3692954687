#include "engine/auto_overlay.h"

#include <algorithm>


AutoOverlay::AutoOverlay(std::unique_ptr<OverlaySurface> window, SceneSampler scene)
    : windows_(primary_only(std::move(window))), scene_(scene) {}

std::vector<std::uint8_t> AutoOverlay::target_alphas(float dark_level, float bright_level) {
    std::vector<std::uint8_t> alphas(scene_.area->monitor_count());
    for (std::size_t i = 0; i < alphas.size(); ++i) {
        const float level = scene_.level_of(i);
        alphas[i] = opacity_to_alpha(dark_level + (bright_level - dark_level) * level);
    }
    scene_.sampler->keep_monitors(alphas.size());
    return alphas;
}

void AutoOverlay::show_or_hide(std::size_t monitor, std::uint8_t alpha) {
    if (alpha >= MIN_VISIBLE_ALPHA) {
        windows_->show_monitor_with_alpha(monitor, alpha);
    } else {
        windows_->hide_monitor(monitor);
    }
}

void AutoOverlay::apply_now(float dark_level, float bright_level) {
    applied_ = target_alphas(dark_level, bright_level);
    for (std::size_t i = 0; i < applied_.size(); ++i) show_or_hide(i, applied_[i]);
}

void AutoOverlay::tick(float dark_level, float bright_level) {
    const std::vector<std::uint8_t> alphas = target_alphas(dark_level, bright_level);
    for (std::size_t i = 0; i < alphas.size(); ++i) {
        if (alphas[i] != applied_alpha(i)) show_or_hide(i, alphas[i]);
    }
    applied_ = alphas;
}

void AutoOverlay::drive_off_now() {
    windows_->hide();
    applied_.clear();
}

void AutoOverlay::drive_off_tick() {
    if (std::any_of(applied_.begin(), applied_.end(), [](std::uint8_t a) { return a != 0; })) {
        drive_off_now();
    }
}

void AutoOverlay::hand_over() {
    applied_.clear();
}
