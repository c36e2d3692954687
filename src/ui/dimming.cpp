#include "ui/dimming.h"

#include <algorithm>
#include <cmath>

#include "model/brightness_scale.h"
#include "model/monitor_level.h"

namespace {

float clamp_level(float value, float low = 0.0f) {
    if (std::isnan(value)) return std::max(0.0f, low);
    return std::clamp(value, low, 100.0f);
}

// The next multiple of the step above (or below) a level; a level already on one moves a
// whole step.
float next_step(float level, bool up) {
    const float steps = level / dimming_step;
    const float next = up ? std::floor(steps + 1e-3f) + 1.0f : std::ceil(steps - 1e-3f) - 1.0f;
    return next * dimming_step;
}

// Where a level set by hand goes in one step: up (brighter in DDC/CI, darker for the overlay's
// opacity) or down, between `low` and 100; with `stop_at_minimum`, a step that would cross the
// minimum stops on it.
float walked(float level, bool up, std::optional<float> by, float low, bool stop_at_minimum) {
    const float from = clamp_level(level, low);
    float to = by ? from + (up ? *by : -*by) : next_step(from, up);
    to = clamp_level(to, low);
    if (stop_at_minimum) to = step_level(from, to - from, true);
    return to;
}

bool ddc_method(const Settings& s) {
    return s.dim_mode == DimMode::DdcCi;
}

// Both levels of Auto move by the same step; one that meets an end stays there.
void move_pair(float& first, float& second, float by) {
    first = clamp_level(first + by);
    second = clamp_level(second + by);
}

std::string percent(float value, float low = 0.0f) {
    return std::to_string(static_cast<int>(std::lround(clamp_level(value, low)))) + " %";
}

std::string range(float a, float b) {
    const int low = static_cast<int>(std::lround(clamp_level(std::min(a, b))));
    const int high = static_cast<int>(std::lround(clamp_level(std::max(a, b))));
    if (low == high) return std::to_string(low) + " %";
    return std::to_string(low) + "\u2013" + std::to_string(high) + " %";
}

// How far the bar of a level is filled, from the lowest level to 100.
float fraction_of(float level, float low) {
    return (clamp_level(level, low) - low) / (100.0f - low);
}

// The method's level by hand, of the shared levels or of a monitor's own.
float& method_level(Settings& s) {
    return ddc_method(s) ? s.ddc_brightness : s.overlay_opacity;
}
float method_level(const Settings& s) {
    return ddc_method(s) ? s.ddc_brightness : s.overlay_opacity;
}
float& method_level(const Settings& s, MonitorLevel& level) {
    return ddc_method(s) ? level.ddc_brightness : level.overlay_opacity;
}

// Whether the monitors' own levels in the method in use all read as the shared one.
bool monitors_agree(const Settings& s) {
    const long shared = std::lround(method_level(s));
    return std::all_of(s.monitor_levels.begin(), s.monitor_levels.end(),
                       [&](const MonitorLevel& l) {
                           MonitorLevel own = l;
                           return std::lround(method_level(s, own)) == shared;
                       });
}

// The status of one method: its two levels in Auto, its one level by hand.
DimmingStatus method_status(bool automatic, const char* auto_name, const char* manual_name,
                            float dark, float bright, float level, float low) {
    DimmingStatus status;
    if (automatic) {
        status.method = auto_name;
        status.level = range(dark, bright);
    } else {
        status.method = manual_name;
        status.level = percent(level, low);
        status.fraction = fraction_of(level, low);
    }
    return status;
}

DimmingStatus shared_status(const Settings& s) {
    const float low = lowest_level(s);
    return s.dim_mode == DimMode::Overlay
               ? method_status(s.auto_overlay, "Auto overlay", "Overlay", s.overlay_dark_level,
                               s.overlay_bright_level, s.overlay_opacity, low)
               : method_status(s.auto_ddc, "Auto DDC/CI", "DDC/CI brightness", s.ddc_dark_level,
                               s.ddc_bright_level, s.ddc_brightness, low);
}

DimmingStatus paused_status(DimmingStatus status) {
    status.paused = true;
    status.level = "Paused";
    status.fraction.reset();
    return status;
}

}  // namespace

bool levels_per_monitor(const Settings& s) {
    return !s.same_level && !(ddc_method(s) ? s.auto_ddc : s.auto_overlay);
}

float lowest_level(const Settings& s) {
    return ddc_method(s) && s.below_minimum ? brightness_scale::BOTTOM : 0.0f;
}

std::optional<std::size_t> display_at(const std::vector<DisplayInfo>& displays,
                                      std::optional<ScreenPoint> point) {
    if (point) {
        for (std::size_t i = 0; i < displays.size(); ++i) {
            const ScreenRect& r = displays[i].rect;
            if (point->x >= r.left && point->x < r.right && point->y >= r.top &&
                point->y < r.bottom)
                return i;
        }
    }
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (displays[i].primary) return i;
    }
    if (displays.empty()) return std::nullopt;
    return 0;
}

void step_dimming(Settings& s, bool darker, std::optional<float> by) {
    const float step = by ? *by : dimming_step;
    if (s.dim_mode == DimMode::Overlay) {
        if (s.auto_overlay) {
            move_pair(s.overlay_dark_level, s.overlay_bright_level, darker ? step : -step);
        } else {
            s.overlay_opacity = walked(s.overlay_opacity, darker, by, 0.0f, false);
        }
    } else if (s.auto_ddc) {
        // The DDC/CI levels are brightness: darker is lower.
        move_pair(s.ddc_dark_level, s.ddc_bright_level, darker ? -step : step);
    } else {
        s.ddc_brightness = walked(s.ddc_brightness, !darker, by, lowest_level(s), s.below_minimum);
    }
}

void step_monitor(Settings& s, const DisplayInfo& display, bool darker, std::optional<float> by) {
    MonitorLevel level = monitor_level(s, display.key);
    float& value = method_level(s, level);
    if (ddc_method(s)) {
        value = walked(value, !darker, by, lowest_level(s), s.below_minimum && display.ddc());
    } else {
        value = walked(value, darker, by, 0.0f, false);
    }
    set_monitor_level(s, std::move(level));
}

void set_quick_level(Settings& s, int level) {
    if (s.dim_mode == DimMode::Overlay) {
        s.auto_overlay = false;
        s.overlay_opacity = clamp_level(static_cast<float>(level));
    } else {
        s.auto_ddc = false;
        const float dim = std::clamp(static_cast<float>(level), 0.0f, 100.0f - lowest_level(s));
        s.ddc_brightness = 100.0f - dim;
    }
    for (MonitorLevel& own : s.monitor_levels) method_level(s, own) = method_level(s);
}

std::optional<int> matching_quick_level(const Settings& s) {
    const bool automatic = s.dim_mode == DimMode::Overlay ? s.auto_overlay : s.auto_ddc;
    if (automatic) return std::nullopt;
    if (!s.same_level && !monitors_agree(s)) return std::nullopt;
    const float dim =
        s.dim_mode == DimMode::Overlay ? s.overlay_opacity : 100.0f - s.ddc_brightness;
    for (int level : quick_levels) {
        if (std::fabs(dim - static_cast<float>(level)) < 0.5f) return level;
    }
    return std::nullopt;
}

DimmingStatus dimming_status(const Settings& s, bool paused) {
    DimmingStatus status = shared_status(s);
    if (levels_per_monitor(s) && !monitors_agree(s)) {
        status.level = per_monitor_label;
        status.fraction.reset();
    }
    if (paused) return paused_status(status);
    return status;
}

DimmingStatus monitor_dimming_status(const Settings& s, const DisplayInfo& display, bool paused) {
    DimmingStatus status = shared_status(s);
    if (paused) return paused_status(status);
    if (!levels_per_monitor(s)) return status;
    const MonitorLevel own = monitor_level(s, display.key);
    const float level = ddc_method(s) ? own.ddc_brightness : own.overlay_opacity;
    const float low = lowest_level(s);
    status.level = display.name + " \u2014 " + percent(level, low);
    status.fraction = fraction_of(level, low);
    return status;
}

std::string tray_tooltip_text(const Settings& s, bool paused) {
    const DimmingStatus status = dimming_status(s, paused);
    if (status.paused) return "Tenebryx \u2014 Paused";
    return "Tenebryx \u2014 " + status.method + " " + status.level;
}
