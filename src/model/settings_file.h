#pragma once
// Every user setting survives a restart in "tenebryx_config.txt" beside the executable: one
// "key=value" line per setting. The first two lines are the two options the program has always
// kept ("auto_start", "close_to_tray"), written as before, so an older copy still reads them;
// the other settings follow, one line each.

#include <string>
#include <string_view>

#include "model/settings.h"

inline constexpr std::string_view config_file_name = "tenebryx_config.txt";

// What the file holds. A setting whose line is missing or holds a bad value keeps its default;
// the other lines still count.
struct SettingsFileContent {
    Settings settings;
    // Whether "auto_start" held "true" or "false": without it, start with Windows follows the
    // registration as it is.
    bool has_auto_start = false;

    bool operator==(const SettingsFileContent&) const = default;
};

// Reading rules over the file's bytes: a leading UTF-8 byte-order mark is skipped; each line
// (LF or CR LF) that is valid UTF-8 and, trimmed of Unicode white space, reads "key=value" with
// a known key and a good value sets that setting (white space around the key and the value is
// allowed; a later good line wins). Every other line is ignored on its own.
[[nodiscard]] SettingsFileContent parse_settings(std::string_view bytes);

// The text the program writes: every setting, one line each, in a fixed order, LF endings,
// ASCII only. Its first two lines are exactly "auto_start=true|false" and
// "close_to_tray=true|false".
[[nodiscard]] std::string format_settings(const Settings& settings);

// The settings file's path for a given executable path (UTF-8): the executable's file name
// replaced by the settings file's name; the bare name when the path is empty.
[[nodiscard]] std::string config_path_beside(std::string_view executable_path);

enum class SettingsFileState {
    Read,        // the file was read (its content may still be partly or wholly unusable)
    Missing,     // there is no file
    Unreadable,  // a file may be there but could not be read (locked, a disk error, too big)
};

struct SettingsFileRead {
    SettingsFileState state = SettingsFileState::Missing;
    SettingsFileContent content;  // the defaults unless read
};

struct ConfigFile {
    // Full path (UTF-8) of the settings file, computed anew on every call.
    static std::string config_path();
    // Reads the file; a file locked for a moment (a virus scanner, a backup) is tried again
    // for a short while before it counts as unreadable.
    static SettingsFileRead load();
    // Writes the whole file so that a crash at any instant leaves either the old file or the
    // new one: a temporary file beside it is written and flushed, then moved over the old one
    // in one step. Returns whether the new file is in place. Safe to call from any thread.
    [[nodiscard]] static bool save(const Settings& settings);
};
