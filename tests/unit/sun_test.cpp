#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "model/sun.h"

namespace {

constexpr int hm(int hours, int minutes) {
    return hours * 60 + minutes;
}

GeoLocation city(const char* name) {
    const auto found = find_city(name);
    EXPECT_TRUE(found.has_value()) << name;
    return found ? found->location : GeoLocation{};
}

}  // namespace

TEST(CivilDays, CountFromTheEpochThroughLeapYearsAndBack) {
    EXPECT_EQ(days_from_civil({1970, 1, 1}), 0);
    EXPECT_EQ(days_from_civil({1969, 12, 31}), -1);
    EXPECT_EQ(days_from_civil({2000, 3, 1}) - days_from_civil({2000, 2, 28}), 2);  // 2000 leaps
    EXPECT_EQ(days_from_civil({1900, 3, 1}) - days_from_civil({1900, 2, 28}), 1);  // 1900 does not
    EXPECT_EQ(add_days({2024, 12, 31}, 1), (CivilDate{2025, 1, 1}));
    EXPECT_EQ(add_days({2024, 3, 1}, -1), (CivilDate{2024, 2, 29}));
    for (std::int64_t day = days_from_civil({1899, 12, 25}); day < days_from_civil({2101, 1, 10});
         day += 17)
        EXPECT_EQ(days_from_civil(civil_from_days(day)), day);
}

// Each reference is the published almanac value (sunrise and sunset rounded to the minute, for
// the city centre, in the local time in force that day).
TEST(Sun, RisesAndSetsWithinTwoMinutesOfTheAlmanac) {
    struct Case {
        const char* place;
        CivilDate date;
        int utc_offset;
        int sunrise;
        int sunset;
    };
    const Case cases[] = {
        // Published almanac values: London, June solstice and December solstice 2024.
        {"London", {2024, 6, 21}, 60, hm(4, 43), hm(21, 21)},
        {"London", {2024, 12, 21}, 0, hm(8, 4), hm(15, 53)},
        // Published almanac values: New York, June solstice and December solstice 2024.
        {"New York", {2024, 6, 20}, -240, hm(5, 25), hm(20, 31)},
        {"New York", {2024, 12, 21}, -300, hm(7, 17), hm(16, 32)},
        // Published almanac values: Chicago, 21 June and 21 December 2009.
        {"Chicago", {2009, 6, 21}, -300, hm(5, 16), hm(20, 29)},
        {"Chicago", {2009, 12, 21}, -360, hm(7, 15), hm(16, 23)},
        // Published almanac values: Honolulu, 21 June and 21 December 2009 (no daylight saving).
        {"Honolulu", {2009, 6, 21}, -600, hm(5, 50), hm(19, 16)},
        {"Honolulu", {2009, 12, 21}, -600, hm(7, 5), hm(17, 55)},
        // Published almanac values: Sydney, December solstice (summer time) and June solstice 2024.
        {"Sydney", {2024, 12, 21}, 660, hm(5, 41), hm(20, 5)},
        {"Sydney", {2024, 6, 21}, 600, hm(7, 0), hm(16, 54)},
        // Published almanac values: Auckland, June solstice 2024, just west of the date line.
        {"Auckland", {2024, 6, 21}, 720, hm(7, 33), hm(17, 11)},
        // Published almanac values: Tokyo, June solstice 2024.
        {"Tokyo", {2024, 6, 21}, 540, hm(4, 25), hm(19, 0)},
        // Published almanac values: Reykjavík, June solstice 2024: the sun sets after midnight.
        {"Reykjavík", {2024, 6, 21}, 0, hm(2, 55), hm(24, 3)},
    };
    for (const Case& c : cases) {
        const SunTimes sun = sun_times(city(c.place), c.date, c.utc_offset);
        const std::string where = std::string(c.place) + " " + std::to_string(c.date.month) + "/" +
                                  std::to_string(c.date.day);
        ASSERT_EQ(sun.kind, SunDay::Normal) << where;
        EXPECT_NEAR(sun.sunrise_minute, c.sunrise, 2.0) << where;
        EXPECT_NEAR(sun.sunset_minute, c.sunset, 2.0) << where;
    }
}

TEST(Sun, PolarDayAndPolarNightAreReportedAsSuch) {
    const GeoLocation mcmurdo{-77.85, 166.67};  // the far south, where the seasons turn over
    EXPECT_EQ(sun_times(city("Tromsø"), {2024, 6, 21}, 120).kind, SunDay::PolarDay);
    EXPECT_EQ(sun_times(city("Tromsø"), {2024, 12, 21}, 60).kind, SunDay::PolarNight);
    EXPECT_EQ(sun_times(mcmurdo, {2024, 12, 21}, 780).kind, SunDay::PolarDay);
    EXPECT_EQ(sun_times(mcmurdo, {2024, 6, 21}, 720).kind, SunDay::PolarNight);
    EXPECT_EQ(sun_times({90.0, 0.0}, {2024, 6, 21}, 0).kind, SunDay::PolarDay);  // the pole itself
    // At the equinox Tromsø has an ordinary twelve-hour day.
    const SunTimes equinox = sun_times(city("Tromsø"), {2024, 3, 20}, 60);
    ASSERT_EQ(equinox.kind, SunDay::Normal);
    EXPECT_NEAR(equinox.sunset_minute - equinox.sunrise_minute, hm(12, 20), 15.0);
}

TEST(Sun, EveryDayOfAYearAtTheEdgeOfThePolarNightIsOrdered) {
    // Tromsø passes from ordinary days to polar night and to polar day and back: every day is
    // one of the three, an ordinary day rises before noon and sets after, and the length of
    // the day changes smoothly (no day jumps by more than the season allows).
    int polar_days = 0, polar_nights = 0;
    double previous_length = -1.0;
    for (CivilDate date{2024, 1, 1}; date.year == 2024; date = add_days(date, 1)) {
        const SunTimes sun = sun_times(city("Tromsø"), date, 60);
        if (sun.kind == SunDay::PolarDay) ++polar_days;
        if (sun.kind == SunDay::PolarNight) ++polar_nights;
        if (sun.kind != SunDay::Normal) {
            previous_length = -1.0;
            continue;
        }
        EXPECT_LT(sun.sunrise_minute, sun.solar_noon_minute);
        EXPECT_LT(sun.solar_noon_minute, sun.sunset_minute);
        const double length = sun.sunset_minute - sun.sunrise_minute;
        if (previous_length >= 0.0) {
            EXPECT_LT(std::abs(length - previous_length), 60.0) << date.month << "/" << date.day;
        }
        previous_length = length;
    }
    // Published almanac: about two months of midnight sun and seven weeks of polar night.
    EXPECT_NEAR(polar_days, 62, 6);
    EXPECT_NEAR(polar_nights, 49, 6);
}

TEST(Sun, TheDateLineMovesTheCalendarNotTheSun) {
    // Samoa moved across the date line: a day at UTC+13 is the same span of time as the day
    // before at UTC-11, and the sun rises and sets at the same local minutes in both.
    const GeoLocation apia = city("Apia");
    const SunTimes east = sun_times(apia, {2024, 6, 21}, 780);
    const SunTimes west = sun_times(apia, {2024, 6, 20}, -660);
    ASSERT_EQ(east.kind, SunDay::Normal);
    EXPECT_NEAR(east.sunrise_minute, west.sunrise_minute, 0.01);
    EXPECT_NEAR(east.sunset_minute, west.sunset_minute, 0.01);
    // And the day lies within its own calendar day, morning and evening.
    EXPECT_GT(east.sunrise_minute, hm(5, 0));
    EXPECT_LT(east.sunrise_minute, hm(8, 0));
    EXPECT_GT(east.sunset_minute, hm(17, 0));
    EXPECT_LT(east.sunset_minute, hm(20, 0));
    // Kiritimati keeps UTC+14, as far ahead as any clock: its noon is still near 12:30.
    const SunTimes kiritimati = sun_times({1.87, -157.4}, {2024, 3, 20}, 840);
    EXPECT_NEAR(kiritimati.solar_noon_minute, hm(12, 37), 10.0);
    EXPECT_NEAR(kiritimati.sunset_minute - kiritimati.sunrise_minute, hm(12, 7), 10.0);
}

TEST(Cities, CoverBothHemispheresAndAreFoundByNameInAnyCase) {
    const auto cities = built_in_cities();
    EXPECT_GE(cities.size(), 24u);
    std::set<std::string> names;
    bool south = false, north = false, west = false, east = false;
    for (const City& c : cities) {
        EXPECT_TRUE(names.insert(std::string(c.name)).second) << c.name;
        EXPECT_LE(std::abs(c.location.latitude), 90.0) << c.name;
        EXPECT_LE(std::abs(c.location.longitude), 180.0) << c.name;
        south |= c.location.latitude < 0;
        north |= c.location.latitude > 0;
        west |= c.location.longitude < -100;
        east |= c.location.longitude > 100;
    }
    EXPECT_TRUE(south && north && west && east);
    ASSERT_TRUE(find_city("new york").has_value());
    EXPECT_EQ(find_city("NEW YORK")->name, "New York");
    EXPECT_EQ(find_city("Atlantis"), std::nullopt);
    EXPECT_EQ(find_city(""), std::nullopt);
}
