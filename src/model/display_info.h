#pragma once
// The monitors as the user sees them: every display the system reports, in its order and
// numbered from 1, named as a person knows it, with the DDC/CI monitors found behind it. The
// platform's enumeration gives the displays; `list_displays` matches the DDC/CI monitors the
// engine reports to them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/capture_holes.h"  // ScreenRect
#include "model/monitor_report.h"

// A monitor device the system lists for a display, as its enumeration gives it.
struct SystemMonitorDevice {
    // The device's interface path ("\\?\DISPLAY#DEL4321#...#{...}"); empty when not given.
    std::string interface_path;
    std::string name;  // the system's name for it ("Generic PnP Monitor"); may be empty
    // From the EDID the system keeps for it; empty manufacturer: none.
    std::string manufacturer;
    std::uint16_t product_code = 0;
    std::uint32_t serial = 0;
    std::string serial_text;  // the EDID's serial number text; may be empty
    std::string edid_name;    // the EDID's monitor name; may be empty

    bool operator==(const SystemMonitorDevice&) const = default;
};

// One display as the system reports it (one per display monitor, in the system's order).
struct SystemDisplay {
    std::string device_name;  // the adapter output, "\\.\DISPLAY1"
    bool primary = false;
    std::vector<SystemMonitorDevice> monitors;
    ScreenRect rect;  // where it is on the virtual screen

    bool operator==(const SystemDisplay&) const = default;
};

// One line of the list of monitors.
struct DisplayInfo {
    int number = 0;    // 1-based, in the system's order
    std::string name;  // the EDID's name, else the system's, else "Display N"
    // The DDC/CI monitors found behind this display (usually one; a cloned output has more).
    std::vector<MonitorReport> ddc_monitors;
    // The identity its levels are remembered by: its DDC/CI monitor's key where one answers,
    // else "edid:..." from the EDID the system keeps for its monitor (the same form as a DDC/CI
    // monitor's), else "path:<the monitor's interface path>", else "display:<device name>".
    std::string key;
    ScreenRect rect;  // where it is on the virtual screen
    bool primary = false;

    // Whether a DDC/CI monitor answers on this display.
    [[nodiscard]] bool ddc() const { return !ddc_monitors.empty(); }
    bool operator==(const DisplayInfo&) const = default;
};

// The identity of a monitor with an EDID, in the form a DDC/CI monitor's key takes:
// "edid:DEL-A0B1-0001E240", with "-<serial text>" when the EDID has one. Settings-safe:
// printable ASCII without ',', ';', '=' or '|' (anything else becomes '_').
[[nodiscard]] std::string edid_key(std::string_view manufacturer, std::uint16_t product_code,
                                   std::uint32_t serial, std::string_view serial_text);
// The identity of a monitor known only by where the system found it: "path:<path>",
// settings-safe as above.
[[nodiscard]] std::string path_key(std::string_view path);

// The list of monitors: each display with the DDC/CI monitors that belong to it (by the device
// path the monitor was found at, else by its EDID's identity). A DDC/CI monitor that matches
// no display belongs to the only display when there is one, else to none. A display is named
// by the names of its DDC/CI monitors (" + " between several), else by the EDID name of its
// monitor device, else by the system's name for that device, else "Display N".
[[nodiscard]] std::vector<DisplayInfo> list_displays(const std::vector<SystemDisplay>& displays,
                                                     const std::vector<MonitorReport>& monitors);

// The display a user's choice names: its number as listed ("2"), or its name or the name of
// one of its DDC/CI monitors, ignoring the case of ASCII letters. None when nothing matches.
[[nodiscard]] std::optional<std::size_t> find_display(const std::vector<DisplayInfo>& displays,
                                                      std::string_view choice);
