#pragma once

#include <memory>

#include "engine/overlay.h"

// The dimming overlay that follows the manual opacity slider.
class ManualOverlay {
public:
    explicit ManualOverlay(std::unique_ptr<OverlaySurface> window) : window_(std::move(window)) {}

    void apply_now(float percent);
    // Applies only when the opacity moved by at least 1 from the one last applied.
    void tick(float percent);
    // Turning off while another method is selected.
    void drive_off_now();
    void drive_off_tick();
    // The automatic overlay takes the dimming window both share: this one counts as off and
    // leaves the window to it, so the window is never hidden only to be shown again.
    void hand_over() { applied_opacity_ = 0.0f; }

    [[nodiscard]] float applied_opacity() const { return applied_opacity_; }

private:
    std::unique_ptr<OverlaySurface> window_;
    float applied_opacity_ = -1.0f;  // never applied
};
