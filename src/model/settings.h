#pragma once
// Every user setting, held once: the GUI's state contains it, the snapshot sent to the engine
// is it (plus two flags for that one send), and the engine starts from it. Adding a setting is
// one field here plus its control.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/channel.h"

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
    // The monitors DDC/CI leaves alone, by their stable identity (`MonitorReport::key`): ASCII
    // text without ',', ';', '=' or '|'.
    std::vector<std::string> ddc_excluded_monitors{};

    bool operator==(const Settings&) const = default;
};

// The snapshot the GUI sends after every change: the settings, and what this one send asks of
// the engine besides.
struct SharedSettings : Settings {
    bool force_apply = false;  // apply at once even if nothing changed
    bool rescan_ddc = false;   // look for DDC/CI monitors again first

    bool operator==(const SharedSettings&) const = default;
};

using SettingsSender = ChannelSender<SharedSettings>;
using SettingsReceiver = ChannelReceiver<SharedSettings>;

// Whether a DDC/CI monitor is present: set at start-up, stored again by the engine after a
// rescan.
using DdcAvailable = std::shared_ptr<std::atomic<bool>>;
