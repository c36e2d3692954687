#pragma once
// Start with Windows: the program's entry in the registry's Run key and the matching entry of
// the shell's StartupApproved list (the one behind Task Manager's Startup page).

#include <memory>
#include <string>

#include "desktop/registry.h"

// The value name in both keys.
inline constexpr const char* autostart_app_name = "Tenebryx";
inline constexpr const char* run_key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* startup_approved_key =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The Run value's data: the launch command and one space (the command and its, always empty,
// list of further arguments, joined by a space), UTF-16LE with its terminating NUL.
[[nodiscard]] RegistryValue run_value(const std::string& launch_command);

// The StartupApproved value that lets the entry run: 0x02 and eleven zero bytes.
[[nodiscard]] RegistryValue startup_approved_value();

class AutoStart {
public:
    AutoStart(std::unique_ptr<Registry> registry, std::string app_name, std::string launch_command);

    // Whether Windows will start the program: a Run value exists (machine-wide or for the
    // user; its command is not compared) and neither StartupApproved value holds it back.
    [[nodiscard]] Result<bool> is_enabled() const;

    // Registers for all users; when that is refused, for the current user.
    [[nodiscard]] Status enable() const;

    // Removes the Run value machine-wide and for the user; the StartupApproved value stays.
    [[nodiscard]] Status disable() const;

    // Brings the registration in line with the settings file's value; failures are ignored.
    void sync_at_startup(bool auto_start) const;

    [[nodiscard]] const std::string& app_name() const { return app_name_; }
    [[nodiscard]] const std::string& launch_command() const { return launch_command_; }

private:
    [[nodiscard]] Result<bool> run_value_present(Hive hive) const;
    [[nodiscard]] Result<bool> approved(Hive hive) const;
    [[nodiscard]] Status enable_in(Hive hive) const;
    [[nodiscard]] Status disable_in(Hive hive) const;

    std::unique_ptr<Registry> registry_;
    std::string app_name_;
    std::string launch_command_;
};
