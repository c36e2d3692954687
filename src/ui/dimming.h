#pragma once
// Dimming from anywhere: the steps of the shortcuts and of the wheel on the tray icon, the
// tray's quick levels, and how the dimming in force reads in the tray and on the screen.

#include <optional>
#include <string>

#include "model/settings.h"

// One press of a shortcut or one notch of the wheel, in percent.
inline constexpr float dimming_step = 5.0f;

// The tray menu's quick levels: how much darker the screen is made, in percent ("Off" is 0).
inline constexpr int quick_levels[] = {0, 25, 50, 75};

// Makes the screen darker (`darker` true) or brighter by one step in the method in use: the
// overlay's opacity, or the monitors' brightness over DDC/CI. A level set by hand goes to the
// next multiple of the step; in Auto both levels move by one step together. Levels stay in
// 0..100. A step while paused resumes the dimming first. With `by`, the level moves by exactly
// that many percent instead (the command line's STEP).
void step_dimming(Settings& settings, bool darker, std::optional<float> by = std::nullopt);

// A quick level from the tray: the method in use, set by hand to dim by `percent` (the overlay
// at that opacity, the monitors at 100 - percent brightness), resumed if paused.
void set_quick_level(Settings& settings, int percent);

// The quick level the dimming in force matches, if any.
[[nodiscard]] std::optional<int> matching_quick_level(const Settings& settings);

// The dimming in force as the tray and the level window show it.
struct DimmingStatus {
    std::string method;  // "Overlay", "Auto overlay", "DDC/CI brightness", "Auto DDC/CI"
    std::string level;   // "40 %", "0–40 %", or "Paused"
    std::optional<float> fraction;  // 0..1: how far the level bar is filled; none for a range
    bool paused = false;
    bool operator==(const DimmingStatus&) const = default;
};
[[nodiscard]] DimmingStatus dimming_status(const Settings& settings);

// "Tenebryx — Overlay 40 %", or "Tenebryx — Paused".
[[nodiscard]] std::string tray_tooltip_text(const Settings& settings);
