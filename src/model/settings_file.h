#pragma once
// The two settings that survive a restart, kept in "tenebryx_config.txt" beside the executable.

#include <string>
#include <string_view>

struct PersistedSettings {
    bool start_with_windows = false;  // "auto_start"
    bool minimize_to_tray = false;    // "close_to_tray"

    bool operator==(const PersistedSettings&) const = default;
};

inline constexpr std::string_view config_file_name = "tenebryx_config.txt";

// Reading rules over the file's bytes: invalid UTF-8 gives the defaults; each line, trimmed of
// Unicode white space, switches a flag on only when it is exactly "auto_start=true" or
// "close_to_tray=true".
[[nodiscard]] PersistedSettings parse_settings(std::string_view bytes);

// The exact two-line text the program writes (35 to 37 bytes).
[[nodiscard]] std::string format_settings(const PersistedSettings& settings);

// The settings file's path for a given executable path (UTF-8): the executable's file name
// replaced by the settings file's name; the bare name when the path is empty.
[[nodiscard]] std::string config_path_beside(std::string_view executable_path);

struct ConfigFile {
    // Full path (UTF-8) of the settings file, computed anew on every call.
    static std::string config_path();
    // Never fails: any problem yields the defaults.
    static PersistedSettings load();
    // Never reports failure.
    static void save(const PersistedSettings& settings);
};
