#pragma once
// The program's command line for scripts: what the arguments ask (parsed the same way in the
// copy that is started and in the running copy that applies it), the usage text, and what a
// command does to the window's state and answers.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/display_info.h"
#include "model/settings.h"

enum class CommandKind {
    Set,
    Darker,
    Brighter,
    Pause,
    Resume,
    TogglePause,
    Warmth,
    Method,
    Auto,
    SameLevel,
    BelowMinimum,
    List,
    Get,
    Help
};

struct Command {
    CommandKind kind = CommandKind::Help;
    // --set VALUE (-100..100: below 0 only below the minimum), --darker/--brighter STEP (none:
    // one step as a shortcut does), --warmth PERCENT (none: off).
    std::optional<int> value;
    DimMode method = DimMode::Overlay;  // --method
    bool on = false;                    // --auto, --same-level, --below-minimum
    bool json = false;                  // --list, --get
    std::string monitor = "all";        // --monitor M

    bool operator==(const Command&) const = default;
};

// What the arguments ask: start (hidden with "--hidden"), or run a command.
struct ParsedArguments {
    bool hidden = false;
    std::optional<Command> command;

    bool operator==(const ParsedArguments&) const = default;
};

// Parses the arguments after the program's name. Exactly one action; "--monitor" only with
// --set, --darker and --brighter; "--json" only with --list and --get; "--opt=value" is the
// same as "--opt value". Any other argument is a usage error: it fails with the error, said in
// one line.
[[nodiscard]] Result<ParsedArguments, std::string> parse_arguments(
    const std::vector<std::string>& arguments);

// The exit codes of a command.
inline constexpr int exit_done = 0;
inline constexpr int exit_failed = 1;
inline constexpr int exit_usage = 2;
inline constexpr int exit_no_such_monitor = 3;

// What a command answers: the exit code and the text for standard output and standard error
// (UTF-8, each line ending in "\n").
struct CommandAnswer {
    int exit_code = exit_done;
    std::string out;
    std::string err;
    bool operator==(const CommandAnswer&) const = default;
};

// The usage text "--help" prints.
[[nodiscard]] std::string usage_text();
// The answer to a usage error: exit 2, the error and a pointer to --help on standard error.
[[nodiscard]] CommandAnswer usage_error(const std::string& error);

// The level a display has in the method in use, as its slider shows it (its own while each
// monitor has its own): the overlay's opacity by hand, a DDC/CI monitor's brightness as it
// reports it (the set level while none is known, or while the level is below the minimum);
// none in the automatic overlay (it moves) and for a display without DDC/CI in the DDC/CI
// method (unless the overlay dims it below the minimum).
[[nodiscard]] std::optional<int> display_level(const Settings& settings,
                                               const DisplayInfo& display);

// The text of --list and --get, plain or JSON (one object, one line); --get says whether the
// dimming is paused.
[[nodiscard]] std::string list_text(const Settings& settings,
                                    const std::vector<DisplayInfo>& displays, bool json);
[[nodiscard]] std::string get_text(const Settings& settings, bool paused,
                                   const std::vector<DisplayInfo>& displays, bool json);
