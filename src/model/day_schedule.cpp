#include "model/day_schedule.h"

#include "base/decimal.h"
#include "base/number_text.h"
#include "model/keyed_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::int64_t seconds_per_day = 86400;
// Far enough back that the level at the first boundary no longer matters today, and far
// enough ahead to find the next one after a short night.
constexpr int days_before = 2;
constexpr int days_after = 2;

// A transition beginning, in seconds of the wall clock from the local midnight that began
// today (negative before it), and the night share it moves to.
struct Boundary {
    double start = 0.0;
    double target = 0.0;
};

std::vector<Boundary> boundaries_around(const DaySchedule& schedule, const WallClock& now) {
    std::vector<Boundary> boundaries;
    for (int day = -days_before; day <= days_after; ++day) {
        const double midnight = static_cast<double>(day) * seconds_per_day;
        if (schedule.bounds == NightBounds::FixedTimes) {
            const int begins = std::clamp(schedule.night_begins_minute, 0, 1439);
            const int ends = std::clamp(schedule.night_ends_minute, 0, 1439);
            if (begins == ends) continue;  // no night at all
            boundaries.push_back({midnight + begins * 60.0, 1.0});
            boundaries.push_back({midnight + ends * 60.0, 0.0});
        } else {
            const SunTimes sun =
                sun_times(schedule.location, add_days(now.date, day), now.utc_offset_minutes);
            if (sun.kind != SunDay::Normal) {
                // A day without sunrise or sunset is day (or night) from the solar midnight
                // that begins it: the eve's sunset always comes before it (the sun sets less
                // than twelve hours after noon), so a last short dip of the sun is a night of
                // minutes, and the midnight sun ends it.
                const double solar_midnight = midnight + (sun.solar_noon_minute - 720.0) * 60.0;
                boundaries.push_back({solar_midnight, sun.kind == SunDay::PolarNight ? 1.0 : 0.0});
                continue;
            }
            boundaries.push_back({midnight + sun.sunrise_minute * 60.0, 0.0});
            boundaries.push_back({midnight + sun.sunset_minute * 60.0, 1.0});
        }
    }
    std::sort(boundaries.begin(), boundaries.end(),
              [](const Boundary& a, const Boundary& b) { return a.start < b.start; });
    // A boundary toward where the schedule already goes (day after day of midnight sun) is no
    // transition: it neither restarts the one running nor ends a change by hand.
    const auto repeated =
        std::unique(boundaries.begin(), boundaries.end(),
                    [](const Boundary& a, const Boundary& b) { return a.target == b.target; });
    boundaries.erase(repeated, boundaries.end());
    return boundaries;
}

// Where the schedule stands at a moment `at` (seconds from today's local midnight).
struct Standing {
    double share = 0.0;
    DayPhase phase = DayPhase::Day;
    std::optional<double> last_start;  // the latest transition that began at or before `at`
    std::optional<double> next_start;  // the first that begins after it
    double last_target = 0.0;          // the share the latest transition moves to
    double transition_left = 0.0;      // seconds until the running transition ends
};

// Every day of the sun has a boundary (a polar one has its solar midnight), so only fixed times
// that are equal (no night at all) leave none: then it is day.
Standing standing_at(const std::vector<Boundary>& boundaries, double transition, double at) {
    Standing standing;
    double from = boundaries.empty() ? 0.0 : 1.0 - boundaries.front().target;
    double share = 0.0;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const Boundary& boundary = boundaries[i];
        if (boundary.start > at) {
            standing.next_start = boundary.start;
            break;
        }
        // Each transition starts from wherever the one before it had got to, so boundaries
        // closer together than the transition never make the level jump.
        const auto progress = [&](double moment) {
            return std::clamp((moment - boundary.start) / transition, 0.0, 1.0);
        };
        const double end_of_segment =
            (i + 1 < boundaries.size()) ? std::min(boundaries[i + 1].start, at) : at;
        share = from + (boundary.target - from) * progress(at);
        standing.last_start = boundary.start;
        standing.last_target = boundary.target;
        const double elapsed = at - boundary.start;
        const bool moving = elapsed < transition && from != boundary.target;
        standing.transition_left = moving ? transition - elapsed : 0.0;
        standing.phase = boundary.target > 0.5 ? (moving ? DayPhase::ToNight : DayPhase::Night)
                                               : (moving ? DayPhase::ToDay : DayPhase::Day);
        from = from + (boundary.target - from) * progress(end_of_segment);
    }
    if (!standing.last_start) standing.phase = share > 0.5 ? DayPhase::Night : DayPhase::Day;
    standing.share = share;
    return standing;
}

std::int64_t ceil_seconds(double seconds) {
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(seconds - 1e-9)));
}

}  // namespace

std::int64_t utc_seconds(const WallClock& clock) {
    return days_from_civil(clock.date) * seconds_per_day + clock.second_of_day -
           static_cast<std::int64_t>(clock.utc_offset_minutes) * 60;
}

ScheduleState schedule_at(const DaySchedule& schedule, const WallClock& now,
                          const std::optional<HandChange>& hand) {
    ScheduleState state;
    state.enabled = schedule.enabled;
    const double at = std::clamp(now.second_of_day, 0, static_cast<int>(seconds_per_day) - 1);
    const std::int64_t to_midnight = seconds_per_day - static_cast<std::int64_t>(at);
    if (!schedule.enabled) {
        state.level = schedule.day_level;
        state.warmth = schedule.day_warmth;
        state.ask_again_in_seconds = to_midnight;
        return state;
    }

    const double transition = 60.0 * std::clamp(schedule.transition_minutes, 1, 720);
    const std::vector<Boundary> boundaries = boundaries_around(schedule, now);
    const Standing standing = standing_at(boundaries, transition, at);

    state.phase = standing.phase;
    state.night_share = standing.share;
    state.level =
        static_cast<float>(blend(schedule.day_level, schedule.night_level, standing.share));
    state.warmth =
        static_cast<float>(blend(schedule.day_warmth, schedule.night_warmth, standing.share));
    if (standing.next_start) {
        const double wall = std::fmod(
            std::fmod(*standing.next_start, seconds_per_day) + seconds_per_day, seconds_per_day);
        state.next_transition_in_seconds = ceil_seconds(*standing.next_start - at);
        state.next_transition_minute = static_cast<int>(std::floor(wall / 60.0 + 1e-9)) % 1440;
    }

    if (standing.transition_left > 0.0) {
        // About one step of the largest of the moves (a monitor's own pair's too), never
        // slower than a minute, and a last call exactly when the transition ends.
        double steps =
            std::max({1.0, static_cast<double>(std::abs(schedule.night_level - schedule.day_level)),
                      static_cast<double>(std::abs(schedule.night_warmth - schedule.day_warmth))});
        for (const MonitorDayLevels& own : schedule.monitor_levels) {
            steps = std::max(steps, static_cast<double>(std::abs(own.night_level - own.day_level)));
        }
        const double step = std::clamp(transition / steps, 1.0, 60.0);
        state.ask_again_in_seconds = ceil_seconds(std::min(step, standing.transition_left));
    } else if (state.next_transition_in_seconds) {
        state.ask_again_in_seconds = std::min(*state.next_transition_in_seconds, to_midnight);
    } else {
        state.ask_again_in_seconds = to_midnight;
    }

    if (hand) {
        // The change holds until a transition begins after it: until the wall clock, which the
        // boundaries are times of, has shown one after the time it showed then. So the change
        // is placed by its own wall clock, not by the seconds since: across a daylight-saving
        // night the hour the clock skipped or repeated neither ends a change made just before
        // a boundary nor keeps one made just after it. Whether it lies ahead of now is asked
        // in UTC, which setting the clock back does not undo.
        const std::int64_t since = utc_seconds(now) - utc_seconds(hand->set_at);
        const double set_at = static_cast<double>(
            (days_from_civil(hand->set_at.date) - days_from_civil(now.date)) * seconds_per_day +
            hand->set_at.second_of_day);
        const auto begun_since =
            std::count_if(boundaries.begin(), boundaries.end(),
                          [&](const Boundary& b) { return b.start > set_at && b.start <= at; });
        if (since < 0) {
            // Made "later" than now: the clock was set back, and the change has ended.
        } else if (begun_since == 0) {
            state.hand_change_holds = true;
            // What is held does not move: unless a transition still moves what was not set
            // by hand, the next call is when the change ends.
            if (standing.transition_left <= 0.0) {
                state.ask_again_in_seconds =
                    state.next_transition_in_seconds
                        ? std::min(*state.next_transition_in_seconds, to_midnight)
                        : to_midnight;
            }
        } else if (begun_since == 1 && standing.transition_left > 0.0) {
            // The transition that ended it starts from the values set by hand, not from the
            // schedule's, so the screen does not jump when it begins.
            state.from_hand_progress = 1.0 - standing.transition_left / transition;
            state.target_share = standing.last_target;
        }
        state.level = scheduled_value(state, schedule.day_level, schedule.night_level, hand->level);
        state.warmth =
            scheduled_value(state, schedule.day_warmth, schedule.night_warmth, hand->warmth);
    }
    return state;
}

float scheduled_value(const ScheduleState& state, float day, float night,
                      std::optional<float> by_hand) {
    if (by_hand && state.hand_change_holds) return *by_hand;
    if (by_hand && state.from_hand_progress) {
        const double target = blend(day, night, state.target_share);
        return static_cast<float>(*by_hand + (target - *by_hand) * *state.from_hand_progress);
    }
    return static_cast<float>(blend(day, night, state.night_share));
}

MonitorDayLevels monitor_day_levels(const DaySchedule& schedule, std::string_view key) {
    if (const MonitorDayLevels* own = find_by_key(schedule.monitor_levels, key)) return *own;
    return {std::string(key), schedule.day_level, schedule.night_level};
}

void set_monitor_day_levels(DaySchedule& schedule, MonitorDayLevels levels) {
    put_by_key(schedule.monitor_levels, std::move(levels));
}

std::optional<float> hand_level_of(const HandChange& hand, std::string_view key) {
    if (const MonitorHandLevel* own = find_by_key(hand.monitor_levels, key)) return own->level;
    return std::nullopt;
}

std::string schedule_status(const ScheduleState& state) {
    if (!state.enabled) return {};
    const bool night = state.phase == DayPhase::Night || state.phase == DayPhase::ToNight;
    std::string text = state.hand_change_holds ? "Set by hand" : (night ? "Night" : "Day");
    if (!state.next_transition_in_seconds) return text;
    return text + " until " + clock_text(state.next_transition_minute);
}

std::string clock_text(int minute_of_day) {
    return whole_text(minute_of_day / 60 % 24, 2) + ':' + whole_text(minute_of_day % 60, 2);
}

std::string degrees_text(double degrees) {
    std::string out = fixed_text(degrees, 4);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}
