/*
 * Turns the settings and the known displays into an opacity for each dimming window and targets
 * for each DDC/CI monitor, keeping no state. Both calculations pair windows with displays through
 * display_under(), one going from window to display and the other searching back from display to
 * window, so they agree on the pairing. The pointers it returns lead into the caller's list of
 * displays and last no longer than that list stays unchanged.
 */
#include "engine/monitor_plan.h"

#include <algorithm>

#include "model/brightness_scale.h"

const DisplayInfo* display_under(const std::vector<DisplayInfo>& displays,
                                 const std::vector<ScreenRect>& monitors, std::size_t monitor) {
    if (monitor < monitors.size()) {
        for (const DisplayInfo& d : displays) {
            if (d.rect == monitors[monitor]) return &d;
        }
    }
    // Reached also when no rectangle matched or the monitors are not known: monitor 0 then gives
    // the first display, if there is one.
    return monitor < displays.size() ? &displays[monitor] : nullptr;
}

bool overlay_per_monitor(const Settings& settings) {
    if (settings.dim_mode == DimMode::DdcCi) return settings.below_minimum;
    return !settings.same_level;
}

std::vector<float> manual_overlay_percents(const Settings& settings,
                                           const std::vector<DisplayInfo>& displays,
                                           const std::vector<ScreenRect>& monitors) {
    // At least one entry comes back, even for an empty list of monitors.
    const std::size_t count = std::max<std::size_t>(monitors.size(), 1);
    std::vector<float> percents(count, 0.0f);
    const bool ddc = settings.dim_mode == DimMode::DdcCi;
    if (ddc && !settings.below_minimum) return percents;
    for (std::size_t i = 0; i < count; ++i) {
        const DisplayInfo* display = display_under(displays, monitors, i);
        const MonitorLevel level = monitor_level(settings, display ? display->key : "");
        // A display that was not found counts as one with DDC/CI, so it is not dimmed over the
        // whole scale.
        percents[i] = ddc ? overlay_percent_for_level(level.ddc_brightness,
                                                      display == nullptr || display->ddc())
                          : level.overlay_opacity;
    }
    return percents;
}

std::vector<DdcMonitorTarget> ddc_monitor_targets(const Settings& settings,
                                                  const std::vector<DisplayInfo>& displays,
                                                  const std::vector<ScreenRect>& monitors) {
    std::vector<DdcMonitorTarget> targets;
    for (const DisplayInfo& display : displays) {
        std::optional<std::size_t> picture;
        for (std::size_t i = 0; i < monitors.size() && !picture; ++i) {
            // Comparing addresses works because display_under() points into this same vector. The
            // first window that leads to the display wins; if none does, picture stays empty.
            if (display_under(displays, monitors, i) == &display) picture = i;
        }
        const MonitorLevel level = monitor_level(settings, display.key);
        // At and below the minimum the monitor sits at it: written once, then left alone
        // while the overlay goes on.
        const float brightness = std::max(level.ddc_brightness, brightness_scale::MINIMUM);
        for (const MonitorReport& m : display.ddc_monitors) {
            targets.push_back({m.key, brightness, level.ddc_contrast, picture});
        }
    }
    return targets;
}
