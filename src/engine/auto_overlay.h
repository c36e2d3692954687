#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/overlay.h"
#include "engine/scene.h"

// The dimming overlay that follows the picture: on each monitor, its opacity lies between the
// dark-scene and the bright-scene level according to that monitor's own scene level.
class AutoOverlay {
  public:
    // One window over each monitor of the scene's capture area.
    AutoOverlay(std::shared_ptr<MonitorDimming> windows, SceneSampler scene)
        : windows_(std::move(windows)), scene_(scene) {}
    // One window for the primary monitor's picture alone.
    AutoOverlay(std::unique_ptr<OverlaySurface> window, SceneSampler scene);

    void apply_now(float dark_level, float bright_level);
    // Applies only to the monitors whose target alpha differs from the one last applied.
    void tick(float dark_level, float bright_level);
    void drive_off_now();
    void drive_off_tick();
    // The manual overlay takes the dimming windows both share: this one counts as off and
    // leaves the windows to it, so a window is never hidden only to be shown again.
    void hand_over();

    // The primary monitor's, and each monitor's (0 for a monitor never applied).
    [[nodiscard]] std::uint8_t applied_alpha() const { return applied_alpha(0); }
    [[nodiscard]] std::uint8_t applied_alpha(std::size_t monitor) const {
        return monitor < applied_.size() ? applied_[monitor] : 0;
    }

  private:
    [[nodiscard]] std::vector<std::uint8_t> target_alphas(float dark_level, float bright_level);
    void show_or_hide(std::size_t monitor, std::uint8_t alpha);

    std::shared_ptr<MonitorDimming> windows_;
    SceneSampler scene_;
    std::vector<std::uint8_t> applied_;  // by monitor; a monitor not listed had 0
};
