#pragma once
// Each monitor's own levels. While every monitor shares one level (`Settings::same_level`, on
// by default) the shared levels in `Settings` dim them all; otherwise each monitor is dimmed by
// its own levels, remembered by its identity (`DisplayInfo::key`), and a monitor seen for the
// first time takes the shared levels.

#include <string>
#include <string_view>
#include <vector>

struct Settings;

struct MonitorLevel {
    // The monitor's identity: the EDID's maker, product and serial where it has one, else the
    // device path (`DisplayInfo::key`).
    std::string key;
    // The overlay method's level over this monitor, as `Settings::overlay_opacity`.
    float overlay_opacity = 0.0f;
    // The DDC/CI method's brightness, as `Settings::ddc_brightness`: 0..100, or on the whole
    // scale -100..100 while the control continues below the minimum (brightness_scale.h).
    float ddc_brightness = 50.0f;
    float ddc_contrast = 50.0f;

    bool operator==(const MonitorLevel&) const = default;
};

// The levels a monitor is dimmed to: its own while levels are per monitor and it has them,
// else the shared ones (with the key given).
[[nodiscard]] MonitorLevel monitor_level(const Settings& settings, std::string_view key);

// Makes these a monitor's own levels (replacing what it had, or adding it).
void set_monitor_level(Settings& settings, MonitorLevel level);
