#pragma once
// Dimming from anywhere: the steps of the shortcuts and of the wheel on the tray icon, the
// tray's quick levels, and how the dimming in force reads in the tray and on the screen.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/capture_holes.h"  // ScreenPoint
#include "model/display_info.h"
#include "model/settings.h"

// One press of a shortcut or one notch of the wheel, in percent.
inline constexpr float dimming_step = 5.0f;

// The tray menu's quick levels: how much darker the screen is made, in percent ("Off" is 0).
inline constexpr int quick_levels[] = {0, 25, 50, 75};

// Makes the screen darker (`darker` true) or brighter by one step in the method in use: the
// overlay's opacity, or the monitors' brightness over DDC/CI. A level set by hand goes to the
// next multiple of the step; in Auto both levels move by one step together. Levels stay in
// 0..100, or in DDC/CI below the minimum on the whole scale -100..100, where a step that would
// cross the minimum (0) stops on it and the next goes past it. (A step while paused resumes the
// dimming: the pause is the window's, beside the settings.) With `by`, the level moves by exactly
// that many percent instead (the command line's STEP).
void step_dimming(Settings& settings, bool darker, std::optional<float> by = std::nullopt);

// Whether each monitor is dimmed by hand to a level of its own: levels per monitor, in Manual
// (Auto's pair of levels is one for every monitor).
[[nodiscard]] bool levels_per_monitor(const Settings& settings);

// The lowest level of the method in use: -100 in DDC/CI below the minimum, else 0.
[[nodiscard]] float lowest_level(const Settings& settings);

// The display a point of the screen is on: the one whose rectangle holds it; with no point,
// or a point on none of them, the primary (else the first); none when no display is known.
[[nodiscard]] std::optional<std::size_t> display_at(const std::vector<DisplayInfo>& displays,
                                                    std::optional<ScreenPoint> point);

// One step, as step_dimming takes it, of one monitor's own level in the method in use (its
// level until then: its own, else the shared one). Below the minimum, a monitor without DDC/CI
// has no minimum to stop on: the overlay alone dims it over the whole scale.
void step_monitor(Settings& settings, const DisplayInfo& display, bool darker,
                  std::optional<float> by = std::nullopt);

// A quick level from the tray: the method in use, set by hand to dim by `percent` (the overlay
// at that opacity, the monitors at 100 - percent brightness). Every monitor takes it, those
// with levels of their own too. In DDC/CI below the minimum, `percent` goes on to 200
// (brightness -100); elsewhere it stops at 100. (It resumes a pause too: the window does that.)
void set_quick_level(Settings& settings, int percent);

// The quick level the dimming in force matches, if any (the caller shows none while paused).
[[nodiscard]] std::optional<int> matching_quick_level(const Settings& settings);

// The dimming in force as the tray and the level window show it.
struct DimmingStatus {
    std::string method;             // "Overlay", "Auto overlay", "DDC/CI brightness", "Auto DDC/CI"
    std::string level;              // "40 %", "0–40 %", or "Paused"
    std::optional<float> fraction;  // 0..1: how far the level bar is filled; none for a range
    bool paused = false;
    bool operator==(const DimmingStatus&) const = default;
};
// While each monitor has a level of its own and they differ, the level reads "Per monitor"
// (without a bar); while they all agree it reads as the shared one.
// `paused`: the dimming is paused, and reads so.
[[nodiscard]] DimmingStatus dimming_status(const Settings& settings, bool paused);
// The dimming one monitor has, its name before its level: "DELL U2720Q — 40 %".
[[nodiscard]] DimmingStatus monitor_dimming_status(const Settings& settings,
                                                   const DisplayInfo& display, bool paused);

inline constexpr const char* per_monitor_label = "Per monitor";

// "Tenebryx — Overlay 40 %", or "Tenebryx — Paused".
[[nodiscard]] std::string tray_tooltip_text(const Settings& settings, bool paused);
