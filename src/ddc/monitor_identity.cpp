#include "ddc/monitor_identity.h"

#include <map>

#include "base/number_text.h"

namespace {

// Printable ASCII, and none of the characters a list in a settings line is split at.
std::string settings_safe(const std::string& text) {
    std::string safe;
    for (unsigned char c : text) {
        const bool plain = c >= 0x20 && c < 0x7F && c != ',' && c != ';' && c != '=' && c != '|';
        safe += plain ? static_cast<char>(c) : '_';
    }
    return safe;
}

}  // namespace

std::string identity_key(const MonitorIdentity& identity) {
    if (!identity.from_edid) {
        std::string key = "path:";
        key += identity.device_path;
        return settings_safe(key);
    }
    std::string key = "edid:" + identity.manufacturer + '-' + hex_text(identity.product_code, 4) +
                      '-' + hex_text(identity.serial, 8);
    if (!identity.serial_text.empty()) {
        key += '-';
        key += identity.serial_text;
    }
    return settings_safe(key);
}

MonitorIdentity make_identity(const EdidInfo& edid, const std::string& device_path,
                              const std::string& description) {
    MonitorIdentity id;
    id.device_path = device_path;
    id.name = description;
    if (edid.valid) {
        id.from_edid = true;
        id.manufacturer = edid.manufacturer;
        id.product_code = edid.product_code;
        id.serial = edid.serial;
        id.serial_text = edid.serial_text;
        id.name = edid.name.empty() ? describe_edid(edid) : edid.name;
    }
    id.key = identity_key(id);
    return id;
}

void tell_twins_apart(std::vector<MonitorIdentity*> identities) {
    std::map<std::string, int> seen;
    for (MonitorIdentity* id : identities) {
        const int n = ++seen[id->key];
        if (n > 1) {
            id->key += '#';
            id->key += std::to_string(n);
        }
    }
}

std::string device_instance_of(const std::string& interface_path) {
    const std::string prefix = "\\\\?\\";
    if (interface_path.rfind(prefix, 0) != 0) return {};
    std::string rest = interface_path.substr(prefix.size());
    const std::size_t guid = rest.rfind("#{");
    if (guid == std::string::npos || guid == 0) return {};
    rest.resize(guid);
    for (char& c : rest) {
        if (c == '#') c = '\\';
    }
    return rest;
}
