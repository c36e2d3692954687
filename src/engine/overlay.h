#pragma once
// What the dimming logic needs of an overlay window, and the opacity-to-alpha mapping.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/brightness_scale.h"  // MAX_OVERLAY_OPACITY, opacity_to_alpha

enum class OverlayKind { Dimming, Warmth };

// A surface laid over the whole screen that can be shown with an alpha or hidden.
class OverlaySurface {
  public:
    virtual ~OverlaySurface() = default;
    // Shows the surface with the alpha and puts it back on top of the topmost band.
    virtual void show_with_alpha(std::uint8_t alpha) = 0;
    // Hides the surface; its alpha is left as it was.
    virtual void hide() = 0;
};

// Dimming laid over each monitor by a window of its own: as one surface, every monitor at the
// same alpha; or each monitor at an alpha of its own. Monitors count in the system's order.
class MonitorDimming : public OverlaySurface {
  public:
    virtual void show_monitor_with_alpha(std::size_t monitor, std::uint8_t alpha) = 0;
    virtual void hide_monitor(std::size_t monitor) = 0;
};

// One window over the primary monitor alone, as dimming by monitor: the other monitors have
// none.
[[nodiscard]] std::shared_ptr<MonitorDimming> primary_only(std::unique_ptr<OverlaySurface> window);

// Another handle on a surface that several controllers take turns on (the one dimming window
// serves the manual and the automatic overlay).
[[nodiscard]] std::unique_ptr<OverlaySurface> share_surface(
    std::shared_ptr<OverlaySurface> surface);

// A dimming alpha below this hides the window instead of showing it.
inline constexpr std::uint8_t MIN_VISIBLE_ALPHA = 2;
