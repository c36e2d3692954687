#include "desktop/autostart.h"

#include <algorithm>

#include "base/utf.h"

namespace {

// UTF-16LE bytes of the text followed by one NUL unit.
std::vector<std::uint8_t> utf16le_with_nul(std::string_view text) {
    return utf16le_bytes(utf8_to_utf16(text) + u'\0');
}

// Whether registry string data is well-formed UTF-16LE once trailing NULs are dropped (an odd
// last byte is not part of any unit).
bool is_valid_utf16le(const std::vector<std::uint8_t>& data) {
    std::u16string units = utf16_from_le_bytes(data);
    while (!units.empty() && units.back() == 0) units.pop_back();
    return is_valid_utf16(units);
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

Result<bool> AutoStart::run_value_present(Hive hive) const {
    const auto read = registry_->read_value(hive, run_key, app_name_);
    if (read.failed_with(hresult_not_found)) return false;
    if (!read.ok()) return fail(read.error());
    const RegistryValue& value = read.value();
    if (value.type != reg_type::sz && value.type != reg_type::expand_sz) {
        return fail(hresult_invalid_data);
    }
    if (!is_valid_utf16le(value.data)) return fail(hresult_bad_utf16);
    return true;
}

Result<bool> AutoStart::approved(Hive hive) const {
    const auto read = registry_->read_value(hive, startup_approved_key, app_name_);
    if (read.failed_with(hresult_not_found)) return true;
    if (!read.ok()) return fail(read.error());
    // Task Manager marks a disabled entry in the last eight bytes (a time stamp).
    const auto& data = read.value().data;
    if (data.size() < 8) return true;
    return std::all_of(data.end() - 8, data.end(), [](std::uint8_t b) { return b == 0; });
}

Result<bool> AutoStart::is_enabled() const {
    auto present = run_value_present(Hive::LocalMachine);
    if (!present.ok()) return present;
    if (!present.value()) {
        present = run_value_present(Hive::CurrentUser);
        if (!present.ok() || !present.value()) return present;
    }
    auto machine = approved(Hive::LocalMachine);
    if (!machine.ok() || !machine.value()) return machine;
    return approved(Hive::CurrentUser);
}

Status AutoStart::enable_in(Hive hive) const {
    const Status written =
        registry_->write_value(hive, run_key, app_name_, run_value(launch_command_), true);
    if (!written.ok()) return written;
    // The StartupApproved key belongs to the shell: it is updated when present, never created.
    const Status approved = registry_->write_value(hive, startup_approved_key, app_name_,
                                                   startup_approved_value(), false);
    if (approved.failed_with(hresult_not_found)) return {};
    return approved;
}

Status AutoStart::disable_in(Hive hive) const {
    const Status deleted = registry_->delete_value(hive, run_key, app_name_);
    if (deleted.failed_with(hresult_not_found)) return {};
    return deleted;
}

Status AutoStart::enable() const {
    const Status machine = enable_in(Hive::LocalMachine);
    if (!machine.failed_with(hresult_access_denied)) return machine;
    return enable_in(Hive::CurrentUser);
}

Status AutoStart::disable() const {
    const Status machine = disable_in(Hive::LocalMachine);
    if (!machine.ok() && !machine.failed_with(hresult_access_denied)) return machine;
    return disable_in(Hive::CurrentUser);
}

void AutoStart::sync_at_startup(bool auto_start) const {
    const auto enabled = is_enabled();
    const bool registered = enabled.ok() && enabled.value();
    if (auto_start && !registered) {
        (void)enable();
    } else if (!auto_start && registered) {
        (void)disable();
    }
}
