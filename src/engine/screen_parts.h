#pragma once
// Building the engine's screen parts on the platform: the dimming overlay, the scene sampler
// and the blue-light filter, in the engine's start-up order.

#include <memory>

#include "engine/engine_parts.h"
#include "model/capture_holes.h"

// The window handles (HWND) of the parts built, for those who look at the real windows.
struct ScreenWindows {
    void* dimming = nullptr;  // serves the manual and the automatic overlay
    void* warmth = nullptr;
    // Whether the system keeps the dimming window out of screen captures.
    bool dimming_excluded = false;
};

// Creates the dimming window (one for both overlays, which take turns on it), reads the
// primary screen's size as the capture area, creates the warmth window, and fills the sampler,
// capture_area, manual_overlay, auto_overlay and warmth_filter of `parts`. The windows start
// hidden: a window costs its full-screen surface only from the first time it is shown. The
// sampler sees past the dimming window where the system could not exclude it from capture; an
// automatic DDC/CI control built later can share it (and the capture area) through
// parts.sampler. The screen reader leaves out the hole `holes` holds (none when null): the
// place of a window of ours that captures could not exclude.
ScreenWindows build_screen_parts(EngineParts& parts,
                                 std::shared_ptr<const CaptureHoles> holes = nullptr);

// The primary monitor's size, as the automatic modes sample it.
[[nodiscard]] CaptureArea primary_monitor_area();

// After the screens changed: lays every overlay window over the new virtual screen (at the
// level each shows) and measures the primary monitor again.
void follow_screens(const ScreenWindows& windows, CaptureArea& area);
