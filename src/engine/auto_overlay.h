#pragma once

#include <cstdint>
#include <memory>

#include "engine/overlay.h"
#include "engine/scene.h"

// The dimming overlay that follows the picture: its opacity lies between the dark-scene and
// the bright-scene level according to the scene level.
class AutoOverlay {
public:
    AutoOverlay(std::unique_ptr<OverlaySurface> window, SceneSampler scene)
        : window_(std::move(window)), scene_(scene) {}

    void apply_now(float dark_level, float bright_level);
    // Applies only when the target alpha differs from the one last applied.
    void tick(float dark_level, float bright_level);
    void drive_off_now();
    void drive_off_tick();
    // The manual overlay takes the dimming window both share: this one counts as off and
    // leaves the window to it, so the window is never hidden only to be shown again.
    void hand_over() { applied_alpha_ = 0; }

    [[nodiscard]] std::uint8_t applied_alpha() const { return applied_alpha_; }

private:
    [[nodiscard]] std::uint8_t target_alpha(float dark_level, float bright_level);
    void show_or_hide(std::uint8_t alpha);

    std::unique_ptr<OverlaySurface> window_;
    SceneSampler scene_;
    std::uint8_t applied_alpha_ = 0;
};
