#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/overlay.h"

// The dimming overlay that follows the manual opacity slider: one opacity over every monitor,
// or each monitor's own.
class ManualOverlay {
  public:
    // One window for the primary monitor alone.
    explicit ManualOverlay(std::unique_ptr<OverlaySurface> window)
        : windows_(primary_only(std::move(window))) {}
    // One window over each monitor.
    explicit ManualOverlay(std::shared_ptr<MonitorDimming> windows)
        : windows_(std::move(windows)) {}

    void apply_now(float percent);
    // Applies only when the opacity moved by at least 1 from the one last applied.
    void tick(float percent);
    // Each monitor its own opacity, in the monitors' order.
    void apply_each_now(const std::vector<float>& percents);
    // Applies only to the monitors whose alpha differs from the one last applied.
    void tick_each(const std::vector<float>& percents);
    // Turning off while another method is selected.
    void drive_off_now();
    void drive_off_tick();
    // The automatic overlay takes the dimming window both share: this one counts as off and
    // leaves the window to it, so the window is never hidden only to be shown again.
    void hand_over() {
        applied_opacity_ = 0.0f;
        applied_each_.clear();
    }

    [[nodiscard]] float applied_opacity() const { return applied_opacity_; }

  private:
    void show_or_hide(std::size_t monitor, std::uint8_t alpha);

    std::shared_ptr<MonitorDimming> windows_;
    // One opacity for all; not a number while each monitor has its own.
    float applied_opacity_ = -1.0f;           // never applied
    std::vector<std::uint8_t> applied_each_;  // by monitor, while each has its own
};
