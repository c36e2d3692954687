#pragma once
// The desk and the program in front: dim further when nobody has touched the keyboard or the
// mouse for a while, and pause the dimming or use a level of its own while a chosen program is
// in the foreground. A pure combiner: given the level the schedule or the user asks for and
// what the desk looks like now, what is in force and why. Nothing here remembers anything:
// the host asks again when an event changes the desk (an input after being away, another
// program in front, a window going full screen, the display kept on or let go) or when the
// idle timer it was told of fires; leaving a program therefore restores what was there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct IdleRule {
    bool enabled = false;
    int after_minutes = 10;  // without keyboard or mouse input; at least 1
    float dim_by = 20.0f;    // added to the level in force (0..100)
    bool operator==(const IdleRule&) const = default;
};

enum class ProgramAction : std::uint8_t { Pause = 0, UseLevel = 1 };

struct ProgramRule {
    // The executable's file name ("game.exe"); a path typed here counts by its file name.
    std::string program;
    ProgramAction action = ProgramAction::Pause;
    float level = 0.0f;  // with UseLevel
    bool operator==(const ProgramRule&) const = default;
};

struct PresenceRules {
    IdleRule idle{};
    // The first that matches the program in front counts, before the full-screen switch.
    std::vector<ProgramRule> programs{};
    bool pause_when_full_screen = false;
    bool operator==(const PresenceRules&) const = default;
};

// The desk at a moment. Times are milliseconds of one monotonic clock (the system's tick
// count): the last input as the system reports it, and now.
struct DeskState {
    std::int64_t now_ms = 0;
    std::int64_t last_input_ms = 0;
    // The executable of the foreground window, as a path or a file name; empty when unknown.
    std::string foreground_program{};
    bool foreground_full_screen = false;
    // A program asks the system to keep the display on (a video playing).
    bool display_kept_on = false;
};

enum class PresenceReason : std::uint8_t {
    Base,          // the level asked for, as it is
    ProgramPause,  // a rule pauses the dimming for the program in front
    FullScreen,    // paused while a program runs full screen
    ProgramLevel,  // a rule sets the level for the program in front
    Away,          // dimmed further while nobody is at the desk
};

struct PresenceDecision {
    PresenceReason reason = PresenceReason::Base;
    bool paused = false;  // no dimming, no tint, as the user's own pause
    float level = 0.0f;   // the dimming in force, 0..100 (larger is darker)
    bool away = false;
    // "Paused for game.exe", "Dimmed while away", "Level 30 % for editor.exe", or the status
    // given with the base level ("Night until 07:12").
    std::string status{};
    // When to look at the idle time again, in milliseconds from now: when the desk would turn
    // away if no input came. None when there is nothing to wait for: the rule is off, the
    // dimming is paused, a full-screen program or a kept-on display holds it back (their own
    // events say when that ends), or the desk is already away (the first input says it).
    std::optional<std::int64_t> idle_check_in_ms;
};

[[nodiscard]] PresenceDecision decide_presence(const PresenceRules& rules, float base_level,
                                               std::string_view base_status, const DeskState& desk);

// The file name of a path ("C:\Games\Game.exe" -> "Game.exe"), either slash.
[[nodiscard]] std::string_view executable_name(std::string_view path);
// Whether a rule names this program: their file names, equal but for case (as Windows file
// names compare) and for spaces around the rule's text.
[[nodiscard]] bool rule_matches(std::string_view rule_program, std::string_view program);
