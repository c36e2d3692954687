#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/day_schedule.h"
#include "model/settings_file.h"

namespace {

constexpr int hm(int hours, int minutes) {
    return hours * 60 + minutes;
}
constexpr std::int64_t minute = 60;
constexpr std::int64_t hour = 3600;
constexpr std::int64_t day = 86400;

// The wall clock a zone shows at a UTC moment.
WallClock wall_at(std::int64_t utc, int offset_minutes) {
    const std::int64_t local = utc + offset_minutes * minute;
    const std::int64_t days = (local >= 0 ? local : local - day + 1) / day;
    return {civil_from_days(days), static_cast<int>(local - days * day), offset_minutes};
}

WallClock clock(CivilDate date, int minute_of_day, int offset_minutes = 0, int second = 0) {
    return {date, minute_of_day * 60 + second, offset_minutes};
}

// Central Europe in 2024: one hour ahead of UTC, two in summer time (31 March to 27 October,
// changing at 01:00 UTC).
int central_europe(std::int64_t utc) {
    const std::int64_t summer_begins = utc_seconds({{2024, 3, 31}, 3600, 0});
    const std::int64_t summer_ends = utc_seconds({{2024, 10, 27}, 3600, 0});
    return (utc >= summer_begins && utc < summer_ends) ? 120 : 60;
}

DaySchedule fixed(int begins, int ends, int transition = 30) {
    DaySchedule s;
    s.enabled = true;
    s.day_level = 10.0f;
    s.night_level = 70.0f;
    s.day_warmth = 0.0f;
    s.night_warmth = 45.0f;
    s.night_begins_minute = begins;
    s.night_ends_minute = ends;
    s.transition_minutes = transition;
    return s;
}

DaySchedule by_sun(GeoLocation place) {
    DaySchedule s = fixed(0, 0);
    s.bounds = NightBounds::Sun;
    s.location = place;
    return s;
}

const GeoLocation london{51.5074, -0.1278};
const GeoLocation tromso{69.6492, 18.9553};

// The largest change of the level or the warmth in one minute that a transition allows.
double allowed_step(const DaySchedule& s) {
    const double span =
        std::max(std::abs(s.night_level - s.day_level), std::abs(s.night_warmth - s.day_warmth));
    return span / std::clamp(s.transition_minutes, 1, 720) + 1e-3;
}

}  // namespace

TEST(DaySchedule, FortyEightHoursInMinuteStepsNeverJumpAndReachBothLevels) {
    struct Case {
        const char* name;
        DaySchedule schedule;
        CivilDate start;
        int offset;
        bool reaches_day;
        bool reaches_night;
    };
    const Case cases[] = {
        {"night across midnight", fixed(hm(22, 0), hm(7, 0)), {2024, 5, 14}, 60, true, true},
        {"night within one day", fixed(hm(1, 0), hm(5, 0), 90), {2024, 5, 14}, -300, true, true},
        {"night shorter than the transition",
         fixed(hm(1, 0), hm(1, 10), 30),
         {2024, 5, 14},
         0,
         true,
         false},
        {"transition across midnight",
         fixed(hm(23, 45), hm(6, 0), 60),
         {2024, 5, 14},
         330,
         true,
         true},
        {"one-minute transition", fixed(hm(20, 0), hm(8, 0), 1), {2024, 5, 14}, 0, true, true},
        {"sunset and sunrise", by_sun(london), {2024, 6, 20}, 60, true, true},
        {"the last sunsets before the polar night", by_sun(tromso), {2024, 11, 25}, 60, true, true},
        {"the last nights before the midnight sun", by_sun(tromso), {2024, 5, 16}, 120, true, true},
        {"midnight sun", by_sun(tromso), {2024, 6, 20}, 120, true, false},
        {"polar night", by_sun(tromso), {2024, 12, 20}, 60, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t begin = utc_seconds(clock(c.start, 0, c.offset));
        ScheduleState previous = schedule_at(c.schedule, wall_at(begin, c.offset));
        bool day_seen = false, night_seen = false;
        double largest = 0.0;
        for (std::int64_t t = begin + minute; t <= begin + 48 * hour; t += minute) {
            const ScheduleState now = schedule_at(c.schedule, wall_at(t, c.offset));
            largest = std::max({largest, static_cast<double>(std::abs(now.level - previous.level)),
                                static_cast<double>(std::abs(now.warmth - previous.warmth))});
            day_seen |= now.level == c.schedule.day_level && now.warmth == c.schedule.day_warmth;
            night_seen |=
                now.level == c.schedule.night_level && now.warmth == c.schedule.night_warmth;
            previous = now;
        }
        EXPECT_LE(largest, allowed_step(c.schedule));
        EXPECT_EQ(day_seen, c.reaches_day);
        EXPECT_EQ(night_seen, c.reaches_night);
    }
}

TEST(DaySchedule, TransitionRunsStraightFromTheMomentItBegins) {
    const DaySchedule s = fixed(hm(22, 0), hm(7, 0), 30);  // levels 10 -> 70, warmth 0 -> 45
    const CivilDate date{2024, 5, 14};
    struct Case {
        int at;
        int second;
        float level;
        float warmth;
        DayPhase phase;
        const char* status;
    };
    const Case cases[] = {
        {hm(12, 0), 0, 10.0f, 0.0f, DayPhase::Day, "Day until 22:00"},
        {hm(21, 59), 59, 10.0f, 0.0f, DayPhase::Day, "Day until 22:00"},
        {hm(22, 0), 0, 10.0f, 0.0f, DayPhase::ToNight, "Night until 07:00"},
        {hm(22, 15), 0, 40.0f, 22.5f, DayPhase::ToNight, "Night until 07:00"},
        {hm(22, 30), 0, 70.0f, 45.0f, DayPhase::Night, "Night until 07:00"},
        {hm(3, 0), 0, 70.0f, 45.0f, DayPhase::Night, "Night until 07:00"},
        {hm(7, 0), 0, 70.0f, 45.0f, DayPhase::ToDay, "Day until 22:00"},
        {hm(7, 10), 0, 50.0f, 30.0f, DayPhase::ToDay, "Day until 22:00"},
        {hm(7, 30), 0, 10.0f, 0.0f, DayPhase::Day, "Day until 22:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const ScheduleState state = schedule_at(s, clock(date, c.at, 0, c.second));
        EXPECT_NEAR(state.level, c.level, 1e-3);
        EXPECT_NEAR(state.warmth, c.warmth, 1e-3);
        EXPECT_EQ(state.phase, c.phase);
        EXPECT_EQ(schedule_status(state), c.status);
    }
}

TEST(DaySchedule, FixedTimesOnEitherSideOfMidnight) {
    struct Case {
        int begins;
        int ends;
        int at;
        DayPhase phase;
    };
    const Case cases[] = {
        {hm(22, 0), hm(7, 0), hm(23, 59), DayPhase::Night},
        {hm(22, 0), hm(7, 0), hm(0, 0), DayPhase::Night},
        {hm(22, 0), hm(7, 0), hm(6, 59), DayPhase::Night},
        {hm(22, 0), hm(7, 0), hm(8, 0), DayPhase::Day},
        {hm(1, 0), hm(5, 0), hm(0, 30), DayPhase::Day},
        {hm(1, 0), hm(5, 0), hm(3, 0), DayPhase::Night},
        {hm(1, 0), hm(5, 0), hm(23, 0), DayPhase::Day},
        {hm(23, 45), hm(6, 0), hm(0, 0), DayPhase::ToNight},  // a transition over midnight
        {hm(23, 45), hm(6, 0), hm(0, 15), DayPhase::Night},
        {hm(0, 0), hm(23, 59), hm(0, 10), DayPhase::ToNight},
        {hm(6, 0), hm(6, 0), hm(3, 0), DayPhase::Day},  // equal times: no night at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.begins) + "-" + std::to_string(c.ends) + " at " +
                     std::to_string(c.at));
        EXPECT_EQ(schedule_at(fixed(c.begins, c.ends), clock({2024, 5, 14}, c.at)).phase, c.phase);
    }
    const ScheduleState state =
        schedule_at(fixed(hm(23, 45), hm(6, 0)), clock({2024, 5, 14}, hm(0, 0)));
    EXPECT_NEAR(state.level, 40.0f, 1e-3);  // half way, the midnight in the middle
    const ScheduleState no_night =
        schedule_at(fixed(hm(6, 0), hm(6, 0)), clock({2024, 5, 14}, hm(3, 0)));
    EXPECT_EQ(no_night.next_transition_in_seconds, std::nullopt);
    EXPECT_EQ(schedule_status(no_night), "Day");
}

TEST(DaySchedule, OffGivesTheDayValuesAndNoStatus) {
    DaySchedule s = fixed(hm(22, 0), hm(7, 0));
    s.enabled = false;
    const ScheduleState state = schedule_at(s, clock({2024, 5, 14}, hm(23, 0)));
    EXPECT_EQ(state.level, s.day_level);
    EXPECT_EQ(state.warmth, s.day_warmth);
    EXPECT_EQ(schedule_status(state), "");
}

TEST(DaySchedule, OneTimerFollowingItsAnswersNeverFallsBehind) {
    // A host that asks only when told to (plus nothing else) shows, at every minute of two
    // days, the level in force to within one step.
    const DaySchedule cases[] = {fixed(hm(22, 0), hm(7, 0), 30), fixed(hm(1, 0), hm(1, 10), 30),
                                 fixed(hm(20, 0), hm(8, 0), 1), by_sun(london)};
    for (const DaySchedule& s : cases) {
        const std::int64_t begin = utc_seconds(clock({2024, 6, 20}, hm(9, 17), 60, 31));
        std::int64_t next_ask = begin;
        ScheduleState shown;
        int asks = 0;
        for (std::int64_t t = begin; t <= begin + 48 * hour; ++t) {
            if (t == next_ask) {
                shown = schedule_at(s, wall_at(t, 60));
                ASSERT_GE(shown.ask_again_in_seconds, 1);
                next_ask = t + shown.ask_again_in_seconds;
                ++asks;
            }
            if (t % minute != 0) continue;
            const ScheduleState truth = schedule_at(s, wall_at(t, 60));
            ASSERT_NEAR(shown.level, truth.level, 1.0 + 1e-3) << t - begin;
            ASSERT_NEAR(shown.warmth, truth.warmth, 1.0 + 1e-3) << t - begin;
        }
        // Outside the transitions it sleeps until the next one (or midnight).
        EXPECT_LT(asks, 4 * 100 + 8);
    }
}

TEST(DaySchedule, TheTimerWakesWhenTheTransitionBegins) {
    const DaySchedule s = fixed(hm(22, 0), hm(7, 0), 30);
    const CivilDate date{2024, 5, 14};
    EXPECT_EQ(schedule_at(s, clock(date, hm(12, 0))).ask_again_in_seconds, 10 * hour);
    EXPECT_EQ(schedule_at(s, clock(date, hm(21, 59), 0, 30)).ask_again_in_seconds, 30);
    // During the transition: one step of the 60 levels of 30 minutes is 30 seconds...
    EXPECT_EQ(schedule_at(s, clock(date, hm(22, 10))).ask_again_in_seconds, 30);
    // ... and a last call when it ends.
    EXPECT_EQ(schedule_at(s, clock(date, hm(22, 29), 0, 50)).ask_again_in_seconds, 10);
    // Overnight, the next local midnight comes before 07:00: the sun's times are worked out
    // again for the new date then.
    EXPECT_EQ(schedule_at(s, clock(date, hm(23, 0))).ask_again_in_seconds, hour);
    EXPECT_EQ(schedule_at(s, clock(date, hm(0, 0))).next_transition_in_seconds, 7 * hour);
}

TEST(DaySchedule, DaylightSavingDaysLandOnTheWallClocksLevel) {
    // On the 23-hour day in spring and the 25-hour day in autumn the night, 22:00 to 07:00 on
    // the wall clock, lasts an hour less and an hour more; every minute shows the level of its
    // wall-clock time, and nothing jumps (no boundary falls in the hour that is skipped or
    // repeated).
    const DaySchedule s = fixed(hm(22, 0), hm(7, 0), 30);
    const auto night_minutes = [&](CivilDate evening) {
        const std::int64_t begin = utc_seconds(
            clock(evening, hm(12, 0), central_europe(utc_seconds(clock(evening, hm(12, 0), 60)))));
        int minutes = 0;
        float previous = schedule_at(s, wall_at(begin, central_europe(begin))).level;
        for (std::int64_t t = begin; t < begin + 24 * hour; t += minute) {
            const WallClock wall = wall_at(t, central_europe(t));
            const ScheduleState state = schedule_at(s, wall);
            // The same wall-clock time on an ordinary day gives the same level.
            const ScheduleState ordinary =
                schedule_at(s, clock({2024, 5, 14}, wall.second_of_day / 60));
            EXPECT_EQ(state.level, ordinary.level) << wall.second_of_day / 60;
            EXPECT_LE(std::abs(state.level - previous), allowed_step(s));
            previous = state.level;
            if (state.level == s.night_level) ++minutes;
        }
        return minutes;
    };
    const int ordinary = night_minutes({2024, 5, 14});
    EXPECT_EQ(ordinary, 9 * 60 - 30 + 1);  // 22:30 to 07:00, both included
    EXPECT_EQ(night_minutes({2024, 3, 30}), ordinary - 60);
    EXPECT_EQ(night_minutes({2024, 10, 26}), ordinary + 60);
}

TEST(DaySchedule, AClockOrTimeZoneChangeIsAnsweredAtOnce) {
    const DaySchedule s = fixed(hm(22, 0), hm(7, 0), 30);
    // 23:00 in Paris is 17:00 in New York: flying there (or the clock moved six hours back)
    // gives the day's level at the next answer.
    const std::int64_t moment = utc_seconds(clock({2024, 1, 10}, hm(23, 0), 60));
    EXPECT_EQ(schedule_at(s, wall_at(moment, 60)).phase, DayPhase::Night);
    const ScheduleState after = schedule_at(s, wall_at(moment, -300));
    EXPECT_EQ(after.phase, DayPhase::Day);
    EXPECT_EQ(after.level, s.day_level);
    EXPECT_EQ(after.next_transition_in_seconds, 5 * hour);
}

TEST(DaySchedule, AChangeByHandHoldsUntilTheNextTransitionBegins) {
    const DaySchedule s = fixed(hm(22, 0), hm(7, 0), 30);  // levels 10 -> 70, warmth 0 -> 45
    const CivilDate evening{2024, 5, 14};
    const CivilDate morning{2024, 5, 15};
    HandChange hand;
    hand.level = 20.0f;
    hand.set_at = clock(evening, hm(23, 30));

    struct Case {
        CivilDate date;
        int at;
        float level;
        float warmth;  // not set by hand: the schedule's
        bool holds;
    };
    const Case cases[] = {
        {evening, hm(23, 30), 20.0f, 45.0f, true},
        {morning, hm(3, 0), 20.0f, 45.0f, true},
        {morning, hm(6, 59), 20.0f, 45.0f, true},
        // The morning's transition begins from the level set by hand...
        {morning, hm(7, 0), 20.0f, 45.0f, false},
        {morning, hm(7, 15), 15.0f, 22.5f, false},
        // ... and then the schedule is back.
        {morning, hm(7, 30), 10.0f, 0.0f, false},
        {morning, hm(21, 0), 10.0f, 0.0f, false},
        {morning, hm(23, 0), 70.0f, 45.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const ScheduleState state = schedule_at(s, clock(c.date, c.at), hand);
        EXPECT_NEAR(state.level, c.level, 1e-3);
        EXPECT_NEAR(state.warmth, c.warmth, 1e-3);
        EXPECT_EQ(state.hand_change_holds, c.holds);
    }
    EXPECT_EQ(schedule_status(schedule_at(s, clock(morning, hm(3, 0)), hand)),
              "Set by hand until 07:00");
    EXPECT_EQ(schedule_at(s, clock(morning, hm(3, 0)), hand).ask_again_in_seconds, 4 * hour);

    // Minute by minute from the change to the next evening, nothing jumps but the change itself.
    float previous = schedule_at(s, hand.set_at, hand).level;
    for (std::int64_t t = utc_seconds(hand.set_at); t < utc_seconds(clock(morning, hm(23, 0)));
         t += minute) {
        const float level = schedule_at(s, wall_at(t, 0), hand).level;
        EXPECT_LE(std::abs(level - previous), allowed_step(s)) << t;
        previous = level;
    }
}

TEST(DaySchedule, AChangeByHandEndsOnlyAtATransitionThatBeginsAfterIt) {
    const DaySchedule s = fixed(hm(22, 0), hm(7, 0), 30);
    const CivilDate date{2024, 5, 14};
    // Made during the evening's transition: it holds past that transition's end, till morning.
    HandChange during;
    during.level = 30.0f;
    during.set_at = clock(date, hm(22, 10));
    EXPECT_TRUE(schedule_at(s, clock(date, hm(22, 40)), during).hand_change_holds);
    EXPECT_TRUE(schedule_at(s, clock({2024, 5, 15}, hm(6, 0)), during).hand_change_holds);
    EXPECT_FALSE(schedule_at(s, clock({2024, 5, 15}, hm(7, 0)), during).hand_change_holds);

    // Only the warmth set by hand: the level keeps following the schedule.
    HandChange warmth_only;
    warmth_only.warmth = 5.0f;
    warmth_only.set_at = clock(date, hm(21, 50));
    const ScheduleState at_start = schedule_at(s, clock(date, hm(21, 55)), warmth_only);
    EXPECT_EQ(at_start.warmth, 5.0f);
    EXPECT_EQ(at_start.level, s.day_level);
    const ScheduleState moving = schedule_at(s, clock(date, hm(22, 15)), warmth_only);
    EXPECT_NEAR(moving.warmth, 25.0f, 1e-3);  // from 5 toward 45, half way
    EXPECT_NEAR(moving.level, 40.0f, 1e-3);

    // A change "made" after now (the clock was set back) no longer holds.
    HandChange later;
    later.level = 0.0f;
    later.set_at = clock(date, hm(23, 0));
    EXPECT_FALSE(schedule_at(s, clock(date, hm(22, 45)), later).hand_change_holds);

    // Made at 21:00 in Paris and measured in UTC: after moving to New York (16:00 there) it
    // still holds, until 22:00 on the new wall clock.
    HandChange travelled;
    travelled.level = 50.0f;
    travelled.set_at = clock(date, hm(21, 0), 120);
    const std::int64_t later_utc = utc_seconds(travelled.set_at) + 30 * minute;
    EXPECT_TRUE(schedule_at(s, wall_at(later_utc, -240), travelled).hand_change_holds);
    EXPECT_TRUE(schedule_at(s, wall_at(later_utc + 6 * hour, -240), travelled).hand_change_holds);
    EXPECT_FALSE(schedule_at(s, wall_at(later_utc + 6 * hour + 31 * minute, -240), travelled)
                     .hand_change_holds);
}

// A change by hand saved in the settings file and read back when the program starts again,
// later: it still holds until the next transition begins after it, and has ended after. Across
// the nights the clocks change, it is the wall clock's transitions that count: the hour skipped
// or repeated moves none of them.
TEST(DaySchedule, AChangeByHandReadBackAfterARestartHoldsUntilTheNextTransition) {
    const DaySchedule night = fixed(hm(22, 30), hm(7, 0), 30);
    // On the central European clock of that moment.
    const auto local = [](CivilDate date, int minute_of_day) {
        const std::int64_t guess = utc_seconds(clock(date, minute_of_day, 60));
        const int offset = central_europe(guess - hour);
        return clock(date, minute_of_day, offset);
    };
    struct Case {
        const char* name;
        WallClock set_at;
        WallClock restarted_at;
        bool holds;
        float level;
    };
    const Case cases[] = {
        {"ten minutes later", local({2024, 5, 14}, hm(23, 0)), local({2024, 5, 14}, hm(23, 10)),
         true, 20},
        {"in the morning, before the night ends", local({2024, 5, 14}, hm(23, 0)),
         local({2024, 5, 15}, hm(6, 59)), true, 20},
        {"during the morning's transition, which starts from the level set by hand",
         local({2024, 5, 14}, hm(23, 0)), local({2024, 5, 15}, hm(7, 15)), false, 15},
        {"the next evening", local({2024, 5, 14}, hm(23, 0)), local({2024, 5, 15}, hm(23, 30)),
         false, 70},
        {"made in the night the clocks go back, read before it ends",
         local({2024, 10, 26}, hm(23, 0)), local({2024, 10, 27}, hm(6, 50)), true, 20},
        {"... and after", local({2024, 10, 26}, hm(23, 0)), local({2024, 10, 27}, hm(7, 30)), false,
         10},
        {"made before the night the clocks go forward: the night has begun since",
         local({2024, 3, 30}, hm(22, 15)), local({2024, 3, 31}, hm(6, 0)), false, 70},
        {"made in that night, read before it ends", local({2024, 3, 30}, hm(23, 0)),
         local({2024, 3, 31}, hm(6, 30)), true, 20},
        {"... and during the morning's transition", local({2024, 3, 30}, hm(23, 0)),
         local({2024, 3, 31}, hm(7, 10)), false, 20.0f - 10.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings saved;
        saved.schedule = night;
        saved.hand_change = HandChange{.level = 20, .set_at = c.set_at};
        const Settings read = parse_settings(format_settings(saved)).settings;
        ASSERT_EQ(read.hand_change, saved.hand_change);
        const ScheduleState state = schedule_at(read.schedule, c.restarted_at, read.hand_change);
        EXPECT_EQ(state.hand_change_holds, c.holds);
        EXPECT_NEAR(state.level, c.level, 1e-3);
    }
}

TEST(DaySchedule, SunsetAndSunriseFromALocation) {
    const DaySchedule s = by_sun(london);
    const CivilDate solstice{2024, 6, 21};  // sunrise 04:43, sunset 21:22 there (BST)
    const ScheduleState noon = schedule_at(s, clock(solstice, hm(12, 0), 60));
    EXPECT_EQ(noon.phase, DayPhase::Day);
    EXPECT_EQ(schedule_status(noon), "Day until 21:21");
    const ScheduleState late = schedule_at(s, clock(solstice, hm(23, 0), 60));
    EXPECT_EQ(late.phase, DayPhase::Night);
    EXPECT_EQ(schedule_status(late), "Night until 04:43");

    // Polar day and polar night: no transition for days, the level of the season all day.
    const ScheduleState midnight_sun = schedule_at(by_sun(tromso), clock(solstice, hm(0, 30), 120));
    EXPECT_EQ(midnight_sun.phase, DayPhase::Day);
    EXPECT_EQ(midnight_sun.next_transition_in_seconds, std::nullopt);
    EXPECT_EQ(schedule_status(midnight_sun), "Day");
    EXPECT_EQ(midnight_sun.ask_again_in_seconds, 23 * hour + 30 * minute);
    // From the first day of the midnight sun (18 May at Tromsø) it is day all day, although
    // the sun dipped under the horizon for a moment after the midnight before.
    for (int hour_of_day = 0; hour_of_day < 24; ++hour_of_day)
        EXPECT_EQ(schedule_at(by_sun(tromso), clock({2024, 5, 18}, hm(hour_of_day, 30), 120)).phase,
                  DayPhase::Day)
            << hour_of_day;
    const ScheduleState polar_night =
        schedule_at(by_sun(tromso), clock({2024, 12, 21}, hm(12, 0), 60));
    EXPECT_EQ(polar_night.phase, DayPhase::Night);
    EXPECT_EQ(polar_night.level, s.night_level);
    EXPECT_EQ(schedule_status(polar_night), "Night");
}

// Each monitor's own pair, answered with the schedule's night share: at the same moment two
// monitors stand at the same fraction of the way between their own levels, and one set by hand
// holds while the others keep moving.
TEST(DaySchedule, EachMonitorsOwnPairFollowsTheSameNightShare) {
    DaySchedule s = fixed(hm(22, 0), hm(7, 0), 30);  // shared 10 -> 70
    set_monitor_day_levels(s, {"edid:A", 0, 40});
    set_monitor_day_levels(s, {"path:B", 95, 5});  // darker by day than by night
    const CivilDate evening{2024, 5, 14};
    const CivilDate morning{2024, 5, 15};

    // A monitor without a pair of its own takes the shared one.
    EXPECT_EQ(monitor_day_levels(s, "edid:C"), (MonitorDayLevels{"edid:C", 10, 70}));
    set_monitor_day_levels(s, {"edid:A", 5, 40});  // replaces, never adds a second
    ASSERT_EQ(s.monitor_levels.size(), 2u);
    EXPECT_EQ(monitor_day_levels(s, "edid:A"), (MonitorDayLevels{"edid:A", 5, 40}));

    HandChange hand;  // monitor B set to 50 by hand at 22:10, in the evening's transition
    hand.monitor_levels = {{"path:B", 50}};
    hand.set_at = clock(evening, hm(22, 10));
    EXPECT_EQ(hand_level_of(hand, "path:B"), 50.0f);
    EXPECT_EQ(hand_level_of(hand, "edid:A"), std::nullopt);

    struct Case {
        CivilDate date;
        int at;
        float a, b, shared;
    };
    const Case cases[] = {
        {evening, hm(21, 0), 5, 95, 10},         // day
        {evening, hm(22, 15), 22.5f, 50, 40},    // half way into the night; B held
        {morning, hm(3, 0), 40, 50, 70},         // night; B still held
        {morning, hm(7, 15), 22.5f, 72.5f, 40},  // the morning's transition: B from 50 to 95
        {morning, hm(12, 0), 5, 95, 10},         // day again, B back on its own pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const ScheduleState state = schedule_at(s, clock(c.date, c.at), hand);
        const auto own = [&](const char* key) {
            const MonitorDayLevels pair = monitor_day_levels(s, key);
            return scheduled_value(state, pair.day_level, pair.night_level,
                                   hand_level_of(hand, key));
        };
        EXPECT_NEAR(own("edid:A"), c.a, 1e-3);
        EXPECT_NEAR(own("path:B"), c.b, 1e-3);
        EXPECT_NEAR(own("edid:C"), c.shared, 1e-3);
        EXPECT_NEAR(state.level, c.shared, 1e-3);  // the shared level was not set by hand
    }

    // While one monitor holds during a transition, the others still move: the timer keeps
    // the transition's pace, which the widest pair sets (B's, 90 apart: 30 minutes in 90
    // steps).
    const ScheduleState moving = schedule_at(s, clock(evening, hm(22, 15)), hand);
    EXPECT_TRUE(moving.hand_change_holds);
    EXPECT_EQ(moving.ask_again_in_seconds, 20);
}
