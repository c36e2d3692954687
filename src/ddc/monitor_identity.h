#pragma once
// Who a monitor is, in a way that survives a restart, a rescan and a monitor being plugged into
// another port: its EDID's manufacturer, product code and serial number; where it has no EDID
// to be read, the path of its display device. The identity also tells when both paths to
// DDC/CI reach the same monitor.

#include <cstdint>
#include <string>
#include <vector>

#include "ddc/edid.h"

struct MonitorIdentity {
    std::string manufacturer;  // from the EDID; empty without one
    std::uint16_t product_code = 0;
    std::uint32_t serial = 0;
    std::string serial_text;
    std::string name;         // the EDID's monitor name, else the system's description
    std::string device_path;  // where the system found it; the fall-back for the key
    bool from_edid = false;
    // The stable text by which the settings name the monitor: printable ASCII without ',', ';',
    // '=' or '|', so that a list of keys keeps in one line of a settings file.
    std::string key;

    bool operator==(const MonitorIdentity&) const = default;
};

// The identity of a monitor found at `device_path` that the system describes as
// `description`, with the EDID read for it (an invalid one when none could be read).
[[nodiscard]] MonitorIdentity make_identity(const EdidInfo& edid, const std::string& device_path,
                                            const std::string& description);

// "edid:DEL-A0B1-0001E240" (serial text appended when the EDID has one) or "path:<device path>".
[[nodiscard]] std::string identity_key(const MonitorIdentity& identity);

// Two monitors of one model without serial numbers have one key: the second gets "#2" appended,
// the third "#3", in list order, so that each can be left out on its own.
void tell_twins_apart(std::vector<MonitorIdentity*> identities);

// The device instance of a monitor's device interface, as the registry's Enum key names it:
// "\\?\DISPLAY#DEL4321#5&1a2b&0&UID1#{e6f07b5f-...}" gives "DISPLAY\DEL4321\5&1a2b&0&UID1";
// empty for text that is no such path.
[[nodiscard]] std::string device_instance_of(const std::string& interface_path);
