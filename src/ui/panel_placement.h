#pragma once
// Where the panel at the tray icon opens: beside the icon, on the taskbar's side, inside the
// work area of the icon's monitor. Pure: the host asks the system and hands the answers in.

#include <optional>

#include "model/capture_holes.h"  // ScreenRect, ScreenPoint

// Where the click on the tray icon happened: the pointer, and the icon's rectangle when the
// shell could tell it.
struct PanelAnchor {
    ScreenPoint pointer;
    std::optional<ScreenRect> icon;
    bool operator==(const PanelAnchor&) const = default;
};

enum class TaskbarEdge : unsigned char { Bottom, Top, Left, Right };

struct PanelPlacementInput {
    PanelAnchor anchor;
    // The taskbar's edge; none when the shell cannot tell (the panel then opens above the
    // pointer, or below it when there is no room above).
    std::optional<TaskbarEdge> taskbar;
    ScreenRect work_area;  // of the icon's monitor
    float scale = 1.0f;    // the monitor's DPI / 96, times the text scale
    float width = 0.0f;    // the panel's size in logical pixels
    float height = 0.0f;
};

// The gap between the panel and the taskbar's edge of the work area, in logical pixels.
inline constexpr float panel_margin = 12.0f;

[[nodiscard]] inline int width_of(const ScreenRect& r) {
    return r.right - r.left;
}
[[nodiscard]] inline int height_of(const ScreenRect& r) {
    return r.bottom - r.top;
}

// The panel's rectangle in physical pixels: its size is the logical size times the scale
// (shrunk to the work area when larger); it stands against the work area's edge on the
// taskbar's side, a margin away, centred on the icon (or the pointer) along that edge, and
// always lies inside the work area.
[[nodiscard]] ScreenRect place_panel(const PanelPlacementInput& input);
