#pragma once
// Start with Windows: the program's entry in the registry's Run key and the matching entry of
// the shell's StartupApproved list (the one behind Task Manager's Startup page).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// What one hive's Run value says about this program.
enum class RunEntry {
    Absent,     // no value
    Ours,       // starts this executable, with its command
    Stale,      // starts an executable that is not there any more (the copy was moved), or
                // this one with another command
    OtherCopy,  // starts another executable that exists: another copy's entry
    Invalid,    // not a command: another type, or text that is not UTF-16
    Unknown,    // could not be read
};

struct HiveEntry {
    RunEntry run = RunEntry::Absent;
    // The user switched the entry off in Task Manager (the hive's StartupApproved value).
    bool disabled = false;

    bool operator==(const HiveEntry&) const = default;
};

// Whether a StartupApproved value keeps the entry from running, read as the shell reads it:
// binary data with an odd first byte, whatever follows.
[[nodiscard]] bool startup_approval_disables(const RegistryValue& value);

// Whether a file exists at a path (UTF-8).
using PathExists = std::function<bool(const std::string& path)>;

class AutoStart {
  public:
    // Without `exists`, every executable a Run value names counts as present.
    AutoStart(std::unique_ptr<Registry> registry, std::string app_name, std::string launch_command,
              PathExists exists = {});

    // What the Run value and the StartupApproved value of one hive say.
    [[nodiscard]] HiveEntry inspect(Hive hive) const;

    // Registers for all users; when that is refused, for the current user. The entry is
    // switched on in Task Manager's list too: the user asked for it.
    [[nodiscard]] Status enable() const;

    // Removes the Run value machine-wide and for the user, each hive on its own; the
    // StartupApproved value stays. Returns the first failure.
    [[nodiscard]] Status disable() const;

    // Reads the registration at start-up and returns whether Windows will start this program
    // at log-on: what the option shows. The registry is the truth, whatever the settings file
    // last said: nothing is removed here (the Run value goes only when the user switches the
    // option off in the program) and nothing switched off in Task Manager is switched back on.
    // Each hive is looked at on its own (an odd value in one does not hide the other), and an
    // entry that names a copy of this program no longer there is made to name this one.
    [[nodiscard]] bool reconcile_at_startup() const;

    [[nodiscard]] const std::string& app_name() const { return app_name_; }
    [[nodiscard]] const std::string& launch_command() const { return launch_command_; }

  private:
    [[nodiscard]] RunEntry run_entry(Hive hive) const;
    [[nodiscard]] bool disabled_in(Hive hive) const;
    [[nodiscard]] Status enable_in(Hive hive) const;
    [[nodiscard]] Status disable_in(Hive hive) const;
    // Writes the Run value in the hive that holds a stale one (for the user when the machine's
    // is refused); the StartupApproved value stays as it is.
    [[nodiscard]] Status rewrite_in(Hive hive) const;

    std::unique_ptr<Registry> registry_;
    std::string app_name_;
    std::string launch_command_;
    PathExists exists_;
};

// The executable a Run command starts: the text in double quotes at its start, or its text up
// to the first space; empty when there is none.
[[nodiscard]] std::string command_executable(std::string_view command);

// Whether a file exists (Windows only).
[[nodiscard]] bool file_exists(const std::string& path);
