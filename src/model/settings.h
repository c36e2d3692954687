#pragma once
// Every user setting, held once: the GUI's state contains it, the snapshot sent to the engine
// is it (plus what holds for this run only and the flags for that one send), the engine starts
// from it and the settings file keeps it. Adding a setting is one field here, its line in the
// settings file's table and its control.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/channel.h"
#include "model/day_schedule.h"
#include "model/monitor_level.h"
#include "model/presence_rules.h"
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
    // Day and night: the level of the method in use and the warmth follow the clock (off by
    // default). Its levels say how much darker the screen is, in percent.
    DaySchedule schedule{};
    // The desk and the program in front: dim further while nobody is there, pause or use a
    // level of its own while a chosen program is in front (all off by default).
    PresenceRules presence{};
    // A level or warmth set by hand while the schedule runs, until the next transition begins
    // after it. Not chosen as the others are, but kept with them, so that what the user set
    // still holds after a restart; the schedule decides afresh whether it does.
    std::optional<HandChange> hand_change{};

    bool operator==(const Settings&) const = default;
};

// What the desk and the program in front put in force for a while over the settings, which
// stay as they are (nothing of it is saved): leaving the program or coming back to the desk
// gives back what was there.
struct DeskOverride {
    bool paused = false;  // a rule pauses the dimming, as the user's own pause does
    // The method in use at this level by hand (percent darker): a rule's own level.
    std::optional<float> level;
    // Darker by this many percent, in Manual and in Auto alike: nobody is at the desk.
    float further = 0.0f;
    bool operator==(const DeskOverride&) const = default;
};

// The snapshot the GUI sends after every change: the settings, what holds for this run only
// (the pause, the desk's override), and what this one send asks of the engine besides.
struct SharedSettings : Settings {
    // Dimming paused by the user (the levels are kept): the screen shows as without the
    // program. For this run only: the settings file never sees it, so the dimming is back
    // after a restart.
    bool paused = false;
    bool force_apply = false;  // apply at once even if nothing changed
    bool rescan_ddc = false;   // look for DDC/CI monitors again first
    bool quit = false;         // save what is not saved yet, then end the process
    // The window has taken the settings file the engine read late (`SettingsFileFound`): from
    // this snapshot on, the settings are whole without it.
    bool file_merged = false;
    DeskOverride desk{};

    bool operator==(const SharedSettings&) const = default;
};

// What the screen shows for the settings: while paused, no overlay, no tint, and the monitors at
// full brightness; otherwise the settings themselves.
[[nodiscard]] inline Settings shown_settings(Settings settings, bool paused) {
    if (!paused) return settings;
    settings.auto_overlay = false;
    settings.overlay_opacity = 0.0f;
    settings.blue_light_enabled = false;
    settings.auto_ddc = false;
    settings.ddc_brightness = 100.0f;
    // Every monitor at the shared levels: full brightness, no overlay.
    settings.same_level = true;
    return settings;
}

// Whether the screen shows as without the program: paused by the user or by a rule.
[[nodiscard]] inline bool shows_paused(const SharedSettings& snapshot) {
    return snapshot.paused || snapshot.desk.paused;
}

// What the screen shows for a snapshot: its settings with what the desk puts over them.
[[nodiscard]] inline Settings shown_settings(const SharedSettings& snapshot) {
    Settings settings = snapshot;
    const DeskOverride& desk = snapshot.desk;
    const auto limited = [](float level) {
        return level < 0.0f ? 0.0f : level > 100.0f ? 100.0f : level;
    };
    if (desk.level) {
        if (settings.dim_mode == DimMode::Overlay) {
            settings.auto_overlay = false;
            settings.overlay_opacity = limited(*desk.level);
        } else {
            settings.auto_ddc = false;
            settings.ddc_brightness = 100.0f - limited(*desk.level);
        }
    }
    if (desk.further > 0.0f) {
        settings.overlay_opacity = limited(settings.overlay_opacity + desk.further);
        settings.overlay_dark_level = limited(settings.overlay_dark_level + desk.further);
        settings.overlay_bright_level = limited(settings.overlay_bright_level + desk.further);
        // The monitors' levels are brightness, darker is lower; a monitor's own scale may go
        // beyond 100.
        const auto lowered = [&desk](float level) {
            return level > desk.further ? level - desk.further : 0.0f;
        };
        settings.ddc_brightness = lowered(settings.ddc_brightness);
        settings.ddc_dark_level = lowered(settings.ddc_dark_level);
        settings.ddc_bright_level = lowered(settings.ddc_bright_level);
    }
    return shown_settings(std::move(settings), shows_paused(snapshot));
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
