#pragma once
// Every user setting survives a restart in "tenebryx_config.txt" beside the executable: one
// "key=value" line per setting. The first two lines are the two options the program has always
// kept ("auto_start", "close_to_tray"), written as before, so an older copy still reads them;
// the other settings follow, one line each. The file is the user's too: a line the program
// does not know (a comment, a note, a key of a newer version) stays where it is.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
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

// The text the program writes when there is no file: every setting, one line each, in a fixed
// order, LF endings, ASCII only. Its first two lines are exactly "auto_start=true|false" and
// "close_to_tray=true|false".
[[nodiscard]] std::string format_settings(const Settings& settings);

// The file's text with the settings written into it, every other line kept byte for byte where
// it is. The first two lines are always "auto_start=..." and "close_to_tray=..." as
// `format_settings` writes them (a file that began with them has them replaced). Then, for
// every other setting, the line that reading takes (the last good one of its key) holds the new
// value: it stays as the user wrote it when it already reads as that value, else it becomes
// "key=value" with its own line ending. Earlier lines of the same key, which reading passes
// over, and lines of the key whose value is bad stay as they are; a setting with no good line
// gets one right after the last bad line of its key, else after all the lines, in the table's
// order. A byte-order mark is dropped (the first line is the program's).
[[nodiscard]] std::string rewrite_settings(std::string_view existing, const Settings& settings);

// The settings of a session that started before the file could be read, once it is read: a
// setting the user changed in this session (it differs from what the session started from)
// keeps the session's value, every other one takes the file's. Start with Windows always stays
// the session's: it follows the registration.
[[nodiscard]] Settings merge_settings(const Settings& file, const Settings& started_from,
                                      const Settings& session);

// How much of the file is read for settings: far more than the program ever writes. A larger
// file is read up to its last whole line within this much; the rest is kept when saving but
// not read.
inline constexpr std::size_t settings_read_limit = std::size_t{1} << 20;

// How many of the first bytes of a file are read for settings, given up to
// `settings_read_limit` of them and whether they are the whole file: all of a whole file; of a
// longer one, the lines that end within them.
[[nodiscard]] std::size_t settings_head_length(std::string_view first_bytes, bool whole_file);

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
    std::string problem;          // when unreadable, why, in words for the window
};

// Why the settings file could not be read or written, as the window says it after
// "Settings cannot be saved: ".
inline constexpr const char* settings_file_in_use_text =
    "another program is using tenebryx_config.txt";
inline constexpr const char* settings_file_denied_text =
    "Windows denies access to tenebryx_config.txt or its folder";

// Whether the settings were saved; when not, why, in words for the window.
using SettingsSaved = Result<void, std::string>;

// How long start-up keeps trying to read a file another program holds (a backup or sync tool,
// an editor); a save tries again only for a moment, and again at its next attempt.
inline constexpr std::chrono::milliseconds settings_patience_at_start{3000};
inline constexpr std::chrono::milliseconds settings_patience_when_saving{200};

struct ConfigFile {
    // Full path (UTF-8) of the settings file, computed anew on every call.
    static std::string config_path();
    // Reads the file; a file held by another program is tried again until `patience` has
    // passed before it counts as unreadable.
    static SettingsFileRead load(std::chrono::milliseconds patience = settings_patience_at_start);
    // Writes the settings into the file (`rewrite_settings`: the user's own lines stay) so that
    // a crash at any instant leaves either the old file or the new one: a temporary file beside
    // it is written and flushed, then moved over the old one in one step. A file that exists
    // but cannot be read is never replaced. Says whether the new file is in place, and if not,
    // why. Safe to call from any thread.
    [[nodiscard]] static SettingsSaved save(const Settings& settings);
};
