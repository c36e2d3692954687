#pragma once
// Building the engine's screen parts on the platform: the dimming overlay, the scene sampler
// and the blue-light filter, in the engine's start-up order.

#include <memory>
#include <vector>

#include "engine/engine_parts.h"
#include "engine/monitor_overlays.h"
#include "model/capture_holes.h"

// The windows of the parts built, for following the screens and for those who look at the real
// windows.
struct ScreenWindows {
    // One dimming window per monitor; the set serves the manual and the automatic overlay.
    std::shared_ptr<MonitorOverlays> dimming;
    void* warmth = nullptr;  // its handle (HWND)
    // Whether the system keeps the dimming windows out of screen captures.
    bool dimming_excluded = false;
};

// Creates the dimming windows, one over each monitor (one set for both overlays, which take
// turns on it), reads the primary screen's size and every monitor's rectangle as the capture
// area, creates the warmth window over the whole virtual screen, and fills the sampler,
// capture_area, manual_overlay, auto_overlay and warmth_filter of `parts`. The windows start
// hidden: a window costs its surface only from the first time it is shown. The sampler reads
// each monitor on its own and sees past that monitor's dimming window where the system could
// not exclude them from capture; an automatic DDC/CI control built later can share it (and the
// capture area) through parts.sampler. The screen readers leave out the hole `holes` holds
// (none when null): the place of a window of ours that captures could not exclude.
ScreenWindows build_screen_parts(EngineParts& parts,
                                 std::shared_ptr<const CaptureHoles> holes = nullptr);

// The primary monitor's size, as the automatic modes sample it.
[[nodiscard]] CaptureArea primary_monitor_area();

// The display monitors' rectangles, in the system's order (the primary monitor first); the
// whole virtual screen as one when the system lists none.
[[nodiscard]] std::vector<ScreenRect> display_monitors();

// After the screens changed: gives each monitor its dimming window (a monitor that went takes
// its window with it, one that came gets its own, at the level the others show), lays the warm
// tint over the new virtual screen and measures the monitors again.
void follow_screens(const ScreenWindows& windows, CaptureArea& area);
