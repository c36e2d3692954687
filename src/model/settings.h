#pragma once
// Every user setting, held once: the GUI's state contains it, the snapshot sent to the engine
// is it (plus the flags for that one send), the engine starts from it and the settings file
// keeps it. Adding a setting is one field here, its line in the settings file's table and its
// control.

#include <cstdint>
#include <string>
#include <vector>

#include "model/channel.h"
#include "model/monitor_level.h"
#include "model/shortcut.h"

enum class DimMode : std::uint8_t { Overlay = 0, DdcCi = 1 };

struct Settings {
    float ddc_brightness = 50.0f;
    float ddc_contrast = 50.0f;
    float ddc_dark_level = 80.0f;
    float ddc_bright_level = 20.0f;
    float overlay_opacity = 0.0f;
    float warmth_intensity = 0.0f;
    float overlay_dark_level = 0.0f;
    float overlay_bright_level = 40.0f;
    DimMode dim_mode = DimMode::Overlay;
    bool auto_ddc = false;
    bool auto_overlay = false;
    bool blue_light_enabled = false;
    bool start_with_windows = false;
    bool minimize_to_tray = false;
    // The user confirmed once that DDC/CI writes wear the monitor's memory: asked once per
    // installation, not per run.
    bool ddc_warning_acknowledged = false;
    // The monitors DDC/CI leaves alone, by their stable identity (`MonitorReport::key`).
    std::vector<std::string> ddc_excluded_monitors{};
    // The keyboard shortcuts that work in any program.
    ShortcutBindings shortcuts = default_shortcuts();
    // Every monitor at the shared levels above (one slider moves all), or each at its own.
    bool same_level = true;
    // DDC/CI: each monitor's brightness control continues past the monitor's own minimum, the
    // overlay over that monitor alone darkening it further; the DDC/CI brightness levels then
    // run on the whole scale, -100..100 (model/brightness_scale.h).
    bool below_minimum = false;
    // Each monitor's own levels while levels are per monitor (`monitor_level`).
    std::vector<MonitorLevel> monitor_levels{};
    // Dimming paused (the levels are kept): the screen shows as without the program. For this
    // run only: the settings file does not keep it, so the dimming is back after a restart.
    bool paused = false;

    bool operator==(const Settings&) const = default;
};

// The snapshot the GUI sends after every change: the settings, and what this one send asks of
// the engine besides.
struct SharedSettings : Settings {
    bool force_apply = false;  // apply at once even if nothing changed
    bool rescan_ddc = false;   // look for DDC/CI monitors again first
    bool quit = false;         // save what is not saved yet, then end the process
    // The window has taken the settings file the engine read late (`SettingsFileFound`): from
    // this snapshot on, the settings are whole without it.
    bool file_merged = false;

    bool operator==(const SharedSettings&) const = default;
};

// What the screen shows for the settings: while paused, no overlay, no tint, and the monitors at
// full brightness; otherwise the settings themselves.
[[nodiscard]] inline Settings shown_settings(Settings settings) {
    if (!settings.paused) return settings;
    settings.auto_overlay = false;
    settings.overlay_opacity = 0.0f;
    settings.blue_light_enabled = false;
    settings.auto_ddc = false;
    settings.ddc_brightness = 100.0f;
    // Every monitor at the shared levels: full brightness, no overlay.
    settings.same_level = true;
    return settings;
}

// The monitor's own brightness and contrast, as read from it over DDC/CI.
struct DdcLevels {
    float brightness = 50.0f;
    float contrast = 50.0f;
    bool operator==(const DdcLevels&) const = default;
};

// While the monitor is dimmed by hand over DDC/CI, the remembered levels are the user's and are
// written to it; otherwise the sliders follow what the monitor itself says.
[[nodiscard]] inline bool keeps_own_ddc_levels(const Settings& settings) {
    return settings.dim_mode == DimMode::DdcCi && !settings.auto_ddc;
}

// Takes the levels read from the monitor, unless the user's own are kept.
inline void adopt_monitor_levels(Settings& settings, const DdcLevels& levels) {
    if (keeps_own_ddc_levels(settings)) return;
    settings.ddc_brightness = levels.brightness;
    settings.ddc_contrast = levels.contrast;
}

using SettingsSender = ChannelSender<SharedSettings>;
using SettingsReceiver = ChannelReceiver<SharedSettings>;
