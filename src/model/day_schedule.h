#pragma once
// Day and night: the level and the warmth in force at a moment of the local wall clock, moving
// from the day's to the night's over a transition that never jumps, and a change made by hand
// that holds until the next transition begins.
//
// Everything here is a pure function of the wall clock: nothing remembers the last answer, so
// a sleep, a clock set forward or back, a change of time zone or a daylight-saving day is
// answered by asking again with the new time, which gives the right level at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/sun.h"

// Where the night begins and ends: at fixed times of the local clock, or at sunset and sunrise
// at a place.
enum class NightBounds : std::uint8_t { FixedTimes = 0, Sun = 1 };

// One monitor's own day and night levels while levels are per monitor, by the monitor's
// identity (`DisplayInfo::key`).
struct MonitorDayLevels {
    std::string key;
    float day_level = 0.0f;
    float night_level = 50.0f;
    bool operator==(const MonitorDayLevels&) const = default;
};

struct DaySchedule {
    bool enabled = false;
    float day_level = 0.0f;
    float night_level = 50.0f;
    float day_warmth = 0.0f;
    float night_warmth = 50.0f;
    NightBounds bounds = NightBounds::FixedTimes;
    // With fixed times: minutes after local midnight (0..1439). The night may cross midnight
    // (22:00 to 07:00) or not (01:00 to 05:00); equal times mean there is no night.
    int night_begins_minute = 22 * 60;
    int night_ends_minute = 7 * 60;
    // At sunset and sunrise.
    GeoLocation location{};
    // A transition begins at the boundary and runs its length: the night's level is reached
    // `transition_minutes` after the night begins. Kept within 1..720.
    int transition_minutes = 30;
    // Each monitor's own pair of levels while levels are per monitor; a monitor without one
    // takes `day_level` and `night_level`.
    std::vector<MonitorDayLevels> monitor_levels{};

    bool operator==(const DaySchedule&) const = default;
};

// A monitor's day and night levels: its own, else the shared pair (with the key given).
[[nodiscard]] MonitorDayLevels monitor_day_levels(const DaySchedule& schedule,
                                                  std::string_view key);

// Makes these a monitor's own day and night levels (replacing what it had, or adding it).
void set_monitor_day_levels(DaySchedule& schedule, MonitorDayLevels levels);

// The local wall clock at a moment, and its offset from UTC then (east positive, daylight
// saving included).
struct WallClock {
    CivilDate date{};
    int second_of_day = 0;  // 0..86399
    int utc_offset_minutes = 0;
    bool operator==(const WallClock&) const = default;
};

// Seconds since 1970-01-01 UTC of the moment a wall clock shows.
[[nodiscard]] std::int64_t utc_seconds(const WallClock& clock);

enum class DayPhase : std::uint8_t {
    Day,      // the day's level in force
    ToNight,  // moving to the night's level
    Night,    // the night's level in force
    ToDay,    // moving to the day's level
};

// One monitor's level set by hand while levels are per monitor.
struct MonitorHandLevel {
    std::string key;
    float level = 0.0f;
    bool operator==(const MonitorHandLevel&) const = default;
};

// A level or a warmth the user set by hand, and when: the shared level, and the levels of the
// monitors set one by one.
struct HandChange {
    std::optional<float> level{};
    std::optional<float> warmth{};
    std::vector<MonitorHandLevel> monitor_levels{};
    WallClock set_at{};
    bool operator==(const HandChange&) const = default;
};

// The level set by hand on this monitor, if one was.
[[nodiscard]] std::optional<float> hand_level_of(const HandChange& hand, std::string_view key);

struct ScheduleState {
    bool enabled = false;  // the schedule is on; the rest is its answer
    DayPhase phase = DayPhase::Day;
    // 0 for the day's values, 1 for the night's, in between during a transition: a monitor's
    // own pair is answered with it by `scheduled_value`.
    double night_share = 0.0;
    float level = 0.0f;
    float warmth = 0.0f;
    // The change by hand holds (its values are in `level` and `warmth`).
    bool hand_change_holds = false;
    // The transition that ended a change by hand runs from the values set by hand: how far it
    // has got (0..1), and the night share it moves to.
    std::optional<double> from_hand_progress;
    double target_share = 0.0;
    // When the next transition begins, if one does in the next two days (a polar day or night
    // may have none): seconds from now, and the wall-clock minute of the day it shows (for
    // "Night until 07:12").
    std::optional<std::int64_t> next_transition_in_seconds;
    int next_transition_minute = 0;
    // When to ask again, in seconds from now (at least 1): during a transition, soon enough to
    // move the level by about one step (at most a minute); otherwise when the next transition
    // begins or at the next local midnight, whichever comes first (the sun's times are worked
    // out for the new date then). The one timer of the schedule.
    std::int64_t ask_again_in_seconds = 60;
};

[[nodiscard]] inline double blend(double day_value, double night_value, double night_share) {
    return day_value + (night_value - day_value) * night_share;
}

// A value of a pair of day and night values in force with the schedule's answer `state`: the
// one set by hand while the change holds, moving from it while the transition that ended it
// runs, else the pair blended by the night share. `schedule_at` answers its shared level and
// warmth so; a monitor's own pair is answered the same way.
[[nodiscard]] float scheduled_value(const ScheduleState& state, float day, float night,
                                    std::optional<float> by_hand);

// What is in force at `now`. With the schedule off: the day's values, no transition and no
// timer beyond the fallback (the host does not ask then). A change by hand holds from its time
// until the next transition begins after it, and that transition then starts from the values
// set by hand; a change dated after `now` (the clock was set back) has ended. While it holds
// nothing set by hand moves, but a transition still running moves the rest at its own pace.
[[nodiscard]] ScheduleState schedule_at(const DaySchedule& schedule, const WallClock& now,
                                        const std::optional<HandChange>& hand = std::nullopt);

// "Night until 07:12", "Day until 21:30" (during a transition, the phase it moves to), "Set by
// hand until 21:30" while a change by hand holds; the phase alone ("Night") when no transition
// is near; empty with the schedule off.
[[nodiscard]] std::string schedule_status(const ScheduleState& state);

// A minute of the day as the clock shows it: "07:30", "22:00" (a minute past the day's end
// wraps).
[[nodiscard]] std::string clock_text(int minute_of_day);

// A place's degrees with at most four decimals and no trailing zeros: "48.8566", "2.35", "0"
// (never "-0").
[[nodiscard]] std::string degrees_text(double degrees);
