#include "engine/monitor_overlays.h"

#include <algorithm>

MonitorOverlays::MonitorOverlays(MonitorSurfaceMaker make, const std::vector<ScreenRect>& monitors)
    : make_(std::move(make)) {
    for (const ScreenRect& monitor : monitors) add(monitor);
}

void MonitorOverlays::add(const ScreenRect& monitor) {
    monitors_.push_back(monitor);
    windows_.push_back(Window{make_(monitor), std::nullopt});
}

void MonitorOverlays::show_with_alpha(std::uint8_t alpha) {
    for (std::size_t i = 0; i < windows_.size(); ++i) show_monitor_with_alpha(i, alpha);
    together_ = Together::Shown;
    together_alpha_ = alpha;
}

void MonitorOverlays::hide() {
    for (std::size_t i = 0; i < windows_.size(); ++i) hide_monitor(i);
    together_ = Together::Hidden;
}

void MonitorOverlays::show_monitor_with_alpha(std::size_t monitor, std::uint8_t alpha) {
    if (monitor >= windows_.size()) return;
    Window& w = windows_[monitor];
    if (w.surface) w.surface->show_with_alpha(alpha);
    w.alpha = alpha;
    together_ = Together::Apart;
}

void MonitorOverlays::hide_monitor(std::size_t monitor) {
    if (monitor >= windows_.size()) return;
    Window& w = windows_[monitor];
    if (w.surface) w.surface->hide();
    w.alpha.reset();
    together_ = Together::Apart;
}

void MonitorOverlays::follow(const std::vector<ScreenRect>& monitors) {
    const std::size_t kept = std::min(monitors.size(), windows_.size());
    for (std::size_t i = 0; i < kept; ++i) {
        if (monitors_[i] == monitors[i]) continue;
        monitors_[i] = monitors[i];
        if (windows_[i].surface) windows_[i].surface->cover(monitors[i]);
    }
    // The windows of the monitors that went, last first (each one's window goes with it).
    while (windows_.size() > monitors.size()) {
        windows_.pop_back();
        monitors_.pop_back();
    }
    for (std::size_t i = kept; i < monitors.size(); ++i) {
        add(monitors[i]);
        if (together_ == Together::Shown) {
            Window& w = windows_.back();
            if (w.surface) w.surface->show_with_alpha(together_alpha_);
            w.alpha = together_alpha_;
        }
    }
}

std::optional<std::uint8_t> MonitorOverlays::shown(std::size_t monitor) const {
    if (monitor >= windows_.size()) return std::nullopt;
    return windows_[monitor].alpha;
}

void* MonitorOverlays::handle(std::size_t monitor) const {
    if (monitor >= windows_.size() || !windows_[monitor].surface) return nullptr;
    return windows_[monitor].surface->handle();
}
