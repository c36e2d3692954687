#include "desktop/autostart.h"

#include <algorithm>
#include <optional>

#include "base/utf.h"

namespace {

// UTF-16LE bytes of the text followed by one NUL unit.
std::vector<std::uint8_t> utf16le_with_nul(std::string_view text) {
    return utf16le_bytes(utf8_to_utf16(text) + u'\0');
}

// The text of registry string data as UTF-8 once trailing NULs are dropped (an odd last byte
// is not part of any unit); nothing when it is not well-formed UTF-16LE.
std::optional<std::string> utf16le_text(const std::vector<std::uint8_t>& data) {
    std::u16string units = utf16_from_le_bytes(data);
    while (!units.empty() && units.back() == 0) units.pop_back();
    if (!is_valid_utf16(units)) return std::nullopt;
    return utf16_to_utf8(units);
}

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Paths on Windows do not care for letter case (compared here for ASCII letters).
bool same_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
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

std::string command_executable(std::string_view command) {
    command = trim_spaces(command);
    if (command.starts_with('"')) {
        const std::size_t close = command.find('"', 1);
        const std::size_t length = close == std::string_view::npos ? close : close - 1;
        return std::string(command.substr(1, length));
    }
    return std::string(command.substr(0, command.find(' ')));
}

AutoStart::AutoStart(std::unique_ptr<Registry> registry, std::string app_name,
                     std::string launch_command, PathExists exists)
    : registry_(std::move(registry)),
      app_name_(std::move(app_name)),
      launch_command_(std::move(launch_command)),
      exists_(std::move(exists)) {}

RunEntry AutoStart::run_entry(Hive hive) const {
    const auto read = registry_->read_value(hive, run_key, app_name_);
    if (read.failed_with(hresult_not_found)) return RunEntry::Absent;
    if (!read.ok()) return RunEntry::Unknown;
    const RegistryValue& value = read.value();
    if (value.type != reg_type::sz && value.type != reg_type::expand_sz) return RunEntry::Invalid;
    const auto text = utf16le_text(value.data);
    if (!text) return RunEntry::Invalid;
    const std::string_view command = trim_spaces(*text);
    if (same_ignoring_case(command, trim_spaces(launch_command_))) return RunEntry::Ours;
    const std::string executable = command_executable(command);
    if (same_ignoring_case(executable, command_executable(launch_command_))) return RunEntry::Stale;
    // An expandable command is not expanded: whatever it names counts as present.
    const bool present =
        value.type == reg_type::expand_sz || executable.empty() || !exists_ || exists_(executable);
    return present ? RunEntry::OtherCopy : RunEntry::Stale;
}

bool startup_approval_disables(const RegistryValue& value) {
    // The shell writes binary data whose first byte says on or off: 0x02 (or 0x06) lets the
    // entry run, 0x03 (or 0x07) keeps it from running; the time of disabling that follows is
    // only a record, zero or not. Anything else is not the shell's and says nothing.
    if (value.type != reg_type::binary || value.data.empty()) return false;
    return (value.data[0] & 0x01) != 0;
}

bool AutoStart::disabled_in(Hive hive) const {
    const auto read = registry_->read_value(hive, startup_approved_key, app_name_);
    // Missing or unreadable: nothing says the user switched it off.
    if (!read.ok()) return false;
    return startup_approval_disables(read.value());
}

HiveEntry AutoStart::inspect(Hive hive) const {
    HiveEntry entry;
    entry.run = run_entry(hive);
    if (entry.run != RunEntry::Absent) entry.disabled = disabled_in(hive);
    return entry;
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

Status AutoStart::rewrite_in(Hive hive) const {
    const Status written =
        registry_->write_value(hive, run_key, app_name_, run_value(launch_command_), true);
    if (!written.failed_with(hresult_access_denied) || hive != Hive::LocalMachine) return written;
    return registry_->write_value(Hive::CurrentUser, run_key, app_name_, run_value(launch_command_),
                                  true);
}

Status AutoStart::enable() const {
    const Status machine = enable_in(Hive::LocalMachine);
    if (!machine.failed_with(hresult_access_denied)) return machine;
    return enable_in(Hive::CurrentUser);
}

Status AutoStart::disable() const {
    // Each hive on its own: a failure in one does not keep the other registered.
    const Status machine = disable_in(Hive::LocalMachine);
    const Status user = disable_in(Hive::CurrentUser);
    if (!machine.ok() && !machine.failed_with(hresult_access_denied)) return machine;
    return user;
}

bool AutoStart::reconcile_at_startup() const {
    struct Slot {
        Hive hive;
        HiveEntry entry;
    };
    const Slot slots[] = {{Hive::LocalMachine, inspect(Hive::LocalMachine)},
                          {Hive::CurrentUser, inspect(Hive::CurrentUser)}};
    const auto ours_or_stale = [](RunEntry run) {
        return run == RunEntry::Ours || run == RunEntry::Stale;
    };
    // Switched off in Task Manager: the user's choice stands, and the option shows it.
    for (const Slot& slot : slots) {
        if (ours_or_stale(slot.entry.run) && slot.entry.disabled) return false;
    }
    for (const Slot& slot : slots) {
        if (slot.entry.run == RunEntry::Ours) return true;
    }
    // An entry of this program that names a copy no longer there is made to name this one.
    for (const Slot& slot : slots) {
        if (slot.entry.run == RunEntry::Stale) return rewrite_in(slot.hive).ok();
    }
    // Not registered, or another copy is: this program does not start with Windows.
    return false;
}
