#pragma once
// The panel at the tray icon: the level of the method in use, the warm tint, the pause and the
// way to the settings window, as a pure function of the application state (the same state the
// main window shows).

#include <optional>
#include <string>
#include <vector>

#include "gui/geometry.h"
#include "gui/handlers.h"
#include "ui/app_state.h"

// The panel's size in logical pixels with one row of levels; each further row makes it
// taller (panel_size_for).
inline constexpr gui::Size panel_size{300.0f, 208.0f};

inline constexpr const char* panel_warmth_label = "Warm tint";
inline constexpr const char* panel_settings_label = "Settings…";
inline constexpr const char* panel_pause_label = "Pause";
inline constexpr const char* panel_resume_label = "Resume";
// A row's name while every monitor shares one level.
inline constexpr const char* panel_all_monitors = "All monitors";

// What moves a row's level: the overlay's opacity or the monitors' brightness.
enum class PanelScale : unsigned char { OverlayOpacity, Brightness };

// One row of levels: one for every monitor while they share the level, else one a monitor.
struct PanelRow {
    std::string name;
    // The monitor's identity; empty for the row of every monitor.
    std::string key;
    std::string level;  // as the tray says it: "40 %", "0–40 %"
    PanelScale scale = PanelScale::OverlayOpacity;
    // The slider's level; none when the row has nothing to move by hand (Auto moves it, or
    // DDC/CI is not ready: its warning is not acknowledged or no monitor answers).
    std::optional<float> slider;
    // The slider runs from this level (-100 below the minimum) to 100.
    float lowest = 0.0f;
    // The slider's rail marks where the monitor's own range ends (its minimum, 0), below which
    // the overlay darkens it.
    bool minimum_marked = false;
    // Why there is no slider, in place of it.
    std::string note;
    bool operator==(const PanelRow&) const = default;
};

// The rows the panel shows, in order: "All monitors" while every monitor shares the level (or
// none is known yet), else each monitor by its name, in the system's order.
[[nodiscard]] std::vector<PanelRow> panel_rows(const AppState& state);

// The panel's size for the state in logical pixels: as tall as its rows need.
[[nodiscard]] gui::Size panel_size_for(const AppState& state);

[[nodiscard]] gui::View<Message> panel_view(const AppState& state);
