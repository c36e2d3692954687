#pragma once
// What the engine knows of each monitor it reaches over DDC/CI, for the window's list of
// monitors: who it is, whether it is left out, whether it takes changes, and its levels.

#include <cstdint>
#include <optional>
#include <string>

struct MonitorReport {
    // The stable identity the settings keep in `Settings::ddc_excluded_monitors`.
    std::string key;
    std::string name;  // the EDID's monitor name, else the system's description
    // From the EDID (empty manufacturer: none could be read); the device path otherwise.
    std::string manufacturer;
    std::uint16_t product_code = 0;
    std::uint32_t serial = 0;
    std::string device_path;
    bool left_out = false;  // in the settings' set of monitors to leave out
    bool accepting = true;  // false while a write or read keeps failing ("not accepting changes")
    std::optional<int> brightness;  // the levels known to be on the monitor
    std::optional<int> contrast;

    bool operator==(const MonitorReport&) const = default;
};
