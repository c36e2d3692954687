#pragma once
// The dimming overlay as one window per monitor. Each window covers exactly its monitor, so a
// part of the virtual screen that belongs to no monitor is never dimmed, and each can show an
// alpha of its own. The set follows the monitors: a monitor that goes takes its window with it,
// one that comes gets a window of its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/overlay.h"
#include "model/capture_holes.h"

// A dimming window laid over one monitor.
class MonitorSurface : public OverlaySurface {
  public:
    // Moves and sizes the window to the rectangle; its alpha, visibility and place in the
    // z-order stay.
    virtual void cover(const ScreenRect& monitor) = 0;
    // The window handle (HWND) for those who look at the real window; null in fakes.
    [[nodiscard]] virtual void* handle() const { return nullptr; }
};

// Makes a window over a monitor, hidden, with alpha 0 (a window costs its surface only from the
// first time it is shown).
using MonitorSurfaceMaker = std::function<std::unique_ptr<MonitorSurface>(const ScreenRect&)>;

class MonitorOverlays {
  public:
    // One window for each monitor, in the system's order (the primary monitor first).
    MonitorOverlays(MonitorSurfaceMaker make, const std::vector<ScreenRect>& monitors);

    // Every monitor at the same alpha, or every window hidden.
    void show_with_alpha(std::uint8_t alpha);
    void hide();
    // One monitor's window alone (an index past the last is ignored).
    void show_monitor_with_alpha(std::size_t monitor, std::uint8_t alpha);
    void hide_monitor(std::size_t monitor);

    // The monitors as they are now, in the system's order. A window stays with the monitor of
    // its place in the order (moved when that monitor moved or changed size); the windows of
    // monitors that went are destroyed; a monitor that came gets a new window, shown at the
    // alpha every monitor last had (hidden when they were hidden or had levels of their own).
    void follow(const std::vector<ScreenRect>& monitors);

    [[nodiscard]] std::size_t count() const { return windows_.size(); }
    [[nodiscard]] const std::vector<ScreenRect>& monitors() const { return monitors_; }
    // What a monitor's window shows: its alpha, or nothing while hidden.
    [[nodiscard]] std::optional<std::uint8_t> shown(std::size_t monitor) const;
    [[nodiscard]] void* handle(std::size_t monitor) const;

  private:
    struct Window {
        std::unique_ptr<MonitorSurface> surface;
        std::optional<std::uint8_t> alpha;  // nothing while hidden
    };
    void add(const ScreenRect& monitor);

    MonitorSurfaceMaker make_;
    std::vector<ScreenRect> monitors_;
    std::vector<Window> windows_;
    // Whether the last call was for every monitor (all hidden, or all shown at one alpha) or
    // one monitor was set alone since: a monitor that comes joins the others only in the first
    // case.
    enum class Together : std::uint8_t { Hidden, Shown, Apart };
    Together together_ = Together::Hidden;
    std::uint8_t together_alpha_ = 0;  // while Shown
};
