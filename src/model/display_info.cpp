#include "model/display_info.h"

#include <algorithm>
#include <cctype>

#include "base/number_text.h"

namespace {

bool same_text(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool starts_with_text(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && same_text(text.substr(0, prefix.size()), prefix);
}

// The monitor was found through this display: at one of its monitor devices, or at a place
// the system named after the display itself ("\\.\DISPLAY1\Monitor0").
bool found_at(const MonitorReport& monitor, const SystemDisplay& display) {
    if (monitor.device_path.empty()) return false;
    for (const SystemMonitorDevice& device : display.monitors) {
        if (!device.interface_path.empty() && same_text(device.interface_path, monitor.device_path))
            return true;
    }
    return !display.device_name.empty() &&
           starts_with_text(monitor.device_path, display.device_name + "\\");
}

// The monitor is the one whose EDID the system keeps for a device of this display.
bool same_edid(const MonitorReport& monitor, const SystemDisplay& display) {
    if (monitor.manufacturer.empty()) return false;
    return std::any_of(
        display.monitors.begin(), display.monitors.end(), [&](const SystemMonitorDevice& d) {
            return d.manufacturer == monitor.manufacturer &&
                   d.product_code == monitor.product_code && d.serial == monitor.serial;
        });
}

// Printable ASCII, and none of the characters a list in a settings line is split at.
std::string settings_safe(std::string_view text) {
    std::string safe;
    for (unsigned char c : text) {
        const bool plain = c >= 0x20 && c < 0x7F && c != ',' && c != ';' && c != '=' && c != '|';
        safe += plain ? static_cast<char>(c) : '_';
    }
    return safe;
}

// The identity its levels are remembered by (see DisplayInfo::key).
std::string display_key(const DisplayInfo& info, const SystemDisplay& display) {
    for (const MonitorReport& m : info.ddc_monitors) {
        if (!m.key.empty()) return m.key;
    }
    for (const SystemMonitorDevice& d : display.monitors) {
        if (!d.manufacturer.empty())
            return edid_key(d.manufacturer, d.product_code, d.serial, d.serial_text);
    }
    for (const SystemMonitorDevice& d : display.monitors) {
        if (!d.interface_path.empty()) return path_key(d.interface_path);
    }
    return settings_safe("display:" + display.device_name);
}

std::string display_name(const DisplayInfo& info, const SystemDisplay& display) {
    std::string name;
    for (const MonitorReport& m : info.ddc_monitors) {
        if (m.name.empty()) continue;
        if (!name.empty()) name += " + ";
        name += m.name;
    }
    if (!name.empty()) return name;
    for (const SystemMonitorDevice& d : display.monitors) {
        if (!d.edid_name.empty()) return d.edid_name;
    }
    for (const SystemMonitorDevice& d : display.monitors) {
        if (!d.name.empty()) return d.name;
    }
    return "Display " + std::to_string(info.number);
}

}  // namespace

std::string edid_key(std::string_view manufacturer, std::uint16_t product_code,
                     std::uint32_t serial, std::string_view serial_text) {
    std::string key = "edid:";
    key += manufacturer;
    key += '-';
    key += hex_text(product_code, 4);
    key += '-';
    key += hex_text(serial, 8);
    if (!serial_text.empty()) {
        key += '-';
        key += serial_text;
    }
    return settings_safe(key);
}

std::string path_key(std::string_view path) {
    return settings_safe(std::string("path:") + std::string(path));
}

std::vector<DisplayInfo> list_displays(const std::vector<SystemDisplay>& displays,
                                       const std::vector<MonitorReport>& monitors) {
    std::vector<DisplayInfo> list(displays.size());
    for (std::size_t i = 0; i < displays.size(); ++i) {
        list[i].number = static_cast<int>(i) + 1;
        list[i].rect = displays[i].rect;
        list[i].primary = displays[i].primary;
    }
    for (const MonitorReport& monitor : monitors) {
        std::optional<std::size_t> at;
        for (std::size_t i = 0; i < displays.size() && !at; ++i) {
            if (found_at(monitor, displays[i])) at = i;
        }
        for (std::size_t i = 0; i < displays.size() && !at; ++i) {
            if (same_edid(monitor, displays[i])) at = i;
        }
        if (!at && displays.size() == 1) at = 0;
        if (at) list[*at].ddc_monitors.push_back(monitor);
    }
    for (std::size_t i = 0; i < displays.size(); ++i) {
        list[i].name = display_name(list[i], displays[i]);
        list[i].key = display_key(list[i], displays[i]);
    }
    return list;
}

std::optional<std::size_t> find_display(const std::vector<DisplayInfo>& displays,
                                        std::string_view choice) {
    if (!choice.empty() &&
        std::all_of(choice.begin(), choice.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (choice.size() > 4) return std::nullopt;
        const int number = std::stoi(std::string(choice));
        for (std::size_t i = 0; i < displays.size(); ++i) {
            if (displays[i].number == number) return i;
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (same_text(displays[i].name, choice)) return i;
    }
    for (std::size_t i = 0; i < displays.size(); ++i) {
        for (const MonitorReport& m : displays[i].ddc_monitors) {
            if (same_text(m.name, choice)) return i;
        }
    }
    return std::nullopt;
}
