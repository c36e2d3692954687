#pragma once
// What each monitor is set to for the settings in force: the opacity of the dimming window over
// it and, for a monitor reached over DDC/CI, its own brightness and contrast. Pure: the engine
// hands the results to the overlays and to the monitor control.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/capture_holes.h"
#include "model/display_info.h"
#include "model/settings.h"

// One DDC/CI monitor's own targets, by its key (`MonitorReport::key`).
struct DdcMonitorTarget {
    std::string key;
    float brightness = 50.0f;  // the value written, as the shared slider's (never below 0)
    float contrast = 50.0f;
    // The monitor of the capture area whose picture is this monitor's (Auto); none: the
    // primary monitor's.
    std::optional<std::size_t> picture;
    bool operator==(const DdcMonitorTarget&) const = default;
};

// The display a dimming window covers: the one with the same rectangle, else the one of the
// same place in the system's order; none when neither is known.
[[nodiscard]] const DisplayInfo* display_under(const std::vector<DisplayInfo>& displays,
                                               const std::vector<ScreenRect>& monitors,
                                               std::size_t monitor);

// Whether the dimming needs each monitor's own opacity: levels per monitor in the overlay
// method, or the DDC/CI method continuing below the minimum. Otherwise one opacity serves all.
[[nodiscard]] bool overlay_per_monitor(const Settings& settings);

// The manual opacity of each dimming window, in percent, by the windows' order: in the overlay
// method each monitor's own level; in DDC/CI below the minimum, the part of each monitor's
// brightness level below its minimum (over the whole scale for a display without DDC/CI); else
// nothing over any.
[[nodiscard]] std::vector<float> manual_overlay_percents(const Settings& settings,
                                                         const std::vector<DisplayInfo>& displays,
                                                         const std::vector<ScreenRect>& monitors);

// Each DDC/CI monitor's own targets: its display's level (every monitor behind one display
// shares it), brought onto the monitor's own range (a level below the minimum asks for the
// minimum), and the picture Auto follows for it.
[[nodiscard]] std::vector<DdcMonitorTarget> ddc_monitor_targets(
    const Settings& settings, const std::vector<DisplayInfo>& displays,
    const std::vector<ScreenRect>& monitors);
