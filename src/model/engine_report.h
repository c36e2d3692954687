#pragma once
// What the engine tells the window after start-up. The engine calls its reporter on its own
// thread; the window receives each report as a message on its own, in the order they were
// sent. A new kind of news is one more type in the variant (and its message in the window).

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/display_info.h"
#include "model/monitor_report.h"
#include "model/settings.h"

// The monitors were looked for (at start-up, then after each rescan): whether a DDC/CI monitor
// answered and, from the look at start-up, the levels the first monitor controlled reported
// (none after a rescan, or when it could not be read).
struct DdcAvailabilityFound {
    bool available = false;
    std::optional<DdcLevels> levels;
    bool operator==(const DdcAvailabilityFound&) const = default;
};

// What is known of each DDC/CI monitor changed (found, left out, refusing or taking changes).
struct MonitorsFound {
    std::vector<MonitorReport> monitors;
    bool operator==(const MonitorsFound&) const = default;
};

// The settings file, which start-up could not read, was read before the first save: the window
// takes from it every setting the user did not change in this run.
struct SettingsFileFound {
    Settings settings;
    bool operator==(const SettingsFileFound&) const = default;
};

// Whether the settings can be saved: why not, or empty once they are saved again.
struct SettingsFileProblem {
    std::string problem;
    bool operator==(const SettingsFileProblem&) const = default;
};

// The monitors as the user sees them changed (a display came, went or moved, or a DDC/CI
// monitor was found behind one): every display, in the system's order.
struct DisplaysFound {
    std::vector<DisplayInfo> displays;
    bool operator==(const DisplaysFound&) const = default;
};

using EngineReport = std::variant<DdcAvailabilityFound, MonitorsFound, SettingsFileFound,
                                  SettingsFileProblem, DisplaysFound>;
using EngineReporter = std::function<void(const EngineReport&)>;
