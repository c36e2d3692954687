#include "desktop/autostart.h"

#include <algorithm>

namespace {

// Code points of UTF-8 text; a malformed sequence gives U+FFFD for its first byte.
std::vector<char32_t> code_points(std::string_view text) {
    std::vector<char32_t> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t point = 0;
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && point >= smallest[length] && point <= 0x10FFFF &&
                !(point >= 0xD800 && point <= 0xDFFF);
        if (!valid) {
            points.push_back(0xFFFD);
            ++i;
            continue;
        }
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// UTF-16LE bytes of the text followed by one NUL unit.
std::vector<std::uint8_t> utf16le_with_nul(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](char32_t unit) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
    };
    for (char32_t point : code_points(text)) {
        if (point >= 0x10000) {
            point -= 0x10000;
            put(0xD800 + (point >> 10));
            put(0xDC00 + (point & 0x3FF));
        } else {
            put(point);
        }
    }
    put(0);
    return bytes;
}

// Whether registry string data is well-formed UTF-16LE once trailing NULs are dropped (an odd
// last byte is not part of any unit).
bool is_valid_utf16le(const std::vector<std::uint8_t>& data) {
    std::vector<char16_t> units;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    while (!units.empty() && units.back() == 0) units.pop_back();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

}  // namespace

RegistryValue run_value(const std::string& launch_command) {
    return {reg_type::sz, utf16le_with_nul(launch_command + " ")};
}

RegistryValue startup_approved_value() {
    RegistryValue value{reg_type::binary, std::vector<std::uint8_t>(12, 0)};
    value.data[0] = 0x02;
    return value;
}

AutoStart::AutoStart(std::unique_ptr<Registry> registry, std::string app_name,
                     std::string launch_command)
    : registry_(std::move(registry)),
      app_name_(std::move(app_name)),
      launch_command_(std::move(launch_command)) {}

RegistryResult<bool> AutoStart::run_value_present(Hive hive) const {
    const auto read = registry_->read_value(hive, run_key, app_name_);
    if (read.error == hresult_not_found) return {false, hresult_ok};
    if (!read.ok()) return {false, read.error};
    const RegistryValue& value = read.value;
    if (value.type != reg_type::sz && value.type != reg_type::expand_sz) {
        return {false, hresult_invalid_data};
    }
    if (!is_valid_utf16le(value.data)) return {false, hresult_bad_utf16};
    return {true, hresult_ok};
}

RegistryResult<bool> AutoStart::approved(Hive hive) const {
    const auto read = registry_->read_value(hive, startup_approved_key, app_name_);
    if (read.error == hresult_not_found) return {true, hresult_ok};
    if (!read.ok()) return {false, read.error};
    // Task Manager marks a disabled entry in the last eight bytes (a time stamp).
    const auto& data = read.value.data;
    if (data.size() < 8) return {true, hresult_ok};
    return {std::all_of(data.end() - 8, data.end(), [](std::uint8_t b) { return b == 0; }),
            hresult_ok};
}

RegistryResult<bool> AutoStart::is_enabled() const {
    auto present = run_value_present(Hive::LocalMachine);
    if (!present.ok()) return present;
    if (!present.value) {
        present = run_value_present(Hive::CurrentUser);
        if (!present.ok() || !present.value) return present;
    }
    const auto machine = approved(Hive::LocalMachine);
    if (!machine.ok() || !machine.value) return machine;
    return approved(Hive::CurrentUser);
}

HResult AutoStart::enable_in(Hive hive) const {
    const HResult written =
        registry_->write_value(hive, run_key, app_name_, run_value(launch_command_), true);
    if (written != hresult_ok) return written;
    // The StartupApproved key belongs to the shell: it is updated when present, never created.
    const HResult approved = registry_->write_value(hive, startup_approved_key, app_name_,
                                                    startup_approved_value(), false);
    return approved == hresult_not_found ? hresult_ok : approved;
}

HResult AutoStart::disable_in(Hive hive) const {
    const HResult deleted = registry_->delete_value(hive, run_key, app_name_);
    return deleted == hresult_not_found ? hresult_ok : deleted;
}

HResult AutoStart::enable() const {
    const HResult machine = enable_in(Hive::LocalMachine);
    if (machine != hresult_access_denied) return machine;
    return enable_in(Hive::CurrentUser);
}

HResult AutoStart::disable() const {
    const HResult machine = disable_in(Hive::LocalMachine);
    if (machine != hresult_ok && machine != hresult_access_denied) return machine;
    return disable_in(Hive::CurrentUser);
}

void AutoStart::sync_at_startup(bool auto_start) const {
    const auto enabled = is_enabled();
    const bool registered = enabled.ok() && enabled.value;
    if (auto_start && !registered) {
        (void)enable();
    } else if (!auto_start && registered) {
        (void)disable();
    }
}
