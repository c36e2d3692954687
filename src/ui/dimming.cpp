#include "ui/dimming.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp_level(float value) {
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, 0.0f, 100.0f);
}

// The next multiple of the step above (or below) a level; a level already on one moves a
// whole step.
float next_step(float level, bool up) {
    const float steps = level / dimming_step;
    const float next = up ? std::floor(steps + 1e-3f) + 1.0f : std::ceil(steps - 1e-3f) - 1.0f;
    return clamp_level(next * dimming_step);
}

// Both levels of Auto move by the same step; one that meets an end stays there.
void move_pair(float& first, float& second, float by) {
    first = clamp_level(first + by);
    second = clamp_level(second + by);
}

std::string percent(float value) {
    return std::to_string(static_cast<int>(std::lround(clamp_level(value)))) + " %";
}

std::string range(float a, float b) {
    const int low = static_cast<int>(std::lround(clamp_level(std::min(a, b))));
    const int high = static_cast<int>(std::lround(clamp_level(std::max(a, b))));
    if (low == high) return std::to_string(low) + " %";
    return std::to_string(low) + "\u2013" + std::to_string(high) + " %";
}

// The status of one method: its two levels in Auto, its one level by hand.
DimmingStatus method_status(bool automatic, const char* auto_name, const char* manual_name,
                            float dark, float bright, float level) {
    DimmingStatus status;
    if (automatic) {
        status.method = auto_name;
        status.level = range(dark, bright);
    } else {
        status.method = manual_name;
        status.level = percent(level);
        status.fraction = clamp_level(level) / 100.0f;
    }
    return status;
}

}  // namespace

void step_dimming(Settings& s, bool darker, std::optional<float> by) {
    s.paused = false;
    const float step = by ? *by : dimming_step;
    auto moved = [&by](float level, bool up) {
        if (!by) return next_step(level, up);
        return clamp_level(level + (up ? *by : -*by));
    };
    if (s.dim_mode == DimMode::Overlay) {
        if (s.auto_overlay) {
            move_pair(s.overlay_dark_level, s.overlay_bright_level, darker ? step : -step);
        } else {
            s.overlay_opacity = moved(s.overlay_opacity, darker);
        }
    } else if (s.auto_ddc) {
        // The DDC/CI levels are brightness: darker is lower.
        move_pair(s.ddc_dark_level, s.ddc_bright_level, darker ? -step : step);
    } else {
        s.ddc_brightness = moved(std::min(s.ddc_brightness, 100.0f), !darker);
    }
}

void set_quick_level(Settings& s, int level) {
    s.paused = false;
    const float dim = clamp_level(static_cast<float>(level));
    if (s.dim_mode == DimMode::Overlay) {
        s.auto_overlay = false;
        s.overlay_opacity = dim;
    } else {
        s.auto_ddc = false;
        s.ddc_brightness = 100.0f - dim;
    }
}

std::optional<int> matching_quick_level(const Settings& s) {
    const bool automatic = s.dim_mode == DimMode::Overlay ? s.auto_overlay : s.auto_ddc;
    if (automatic || s.paused) return std::nullopt;
    const float dim =
        s.dim_mode == DimMode::Overlay ? s.overlay_opacity : 100.0f - s.ddc_brightness;
    for (int level : quick_levels) {
        if (std::fabs(dim - static_cast<float>(level)) < 0.5f) return level;
    }
    return std::nullopt;
}

DimmingStatus dimming_status(const Settings& s) {
    DimmingStatus status =
        s.dim_mode == DimMode::Overlay
            ? method_status(s.auto_overlay, "Auto overlay", "Overlay", s.overlay_dark_level,
                            s.overlay_bright_level, s.overlay_opacity)
            : method_status(s.auto_ddc, "Auto DDC/CI", "DDC/CI brightness", s.ddc_dark_level,
                            s.ddc_bright_level, s.ddc_brightness);
    if (s.paused) {
        status.paused = true;
        status.level = "Paused";
        status.fraction.reset();
    }
    return status;
}

std::string tray_tooltip_text(const Settings& s) {
    const DimmingStatus status = dimming_status(s);
    if (status.paused) return "Tenebryx \u2014 Paused";
    return "Tenebryx \u2014 " + status.method + " " + status.level;
}
