#pragma once
// Sunrise and sunset computed on the machine, from a place and a civil date: no network, no
// tables. The solar-position equations of the usual almanac approximation (accurate to about a
// minute between the polar circles, a little less near them), with the standard refraction and
// solar-disc correction of 0.833 degrees below the horizon.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct CivilDate {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    bool operator==(const CivilDate&) const = default;
};

// Days since 1970-01-01 (negative before), for any proleptic Gregorian date.
[[nodiscard]] std::int64_t days_from_civil(CivilDate date);
[[nodiscard]] CivilDate civil_from_days(std::int64_t days);
[[nodiscard]] CivilDate add_days(CivilDate date, int days);

struct GeoLocation {
    double latitude = 0.0;   // degrees, north positive (-90..90)
    double longitude = 0.0;  // degrees, east positive (-180..180)
    bool operator==(const GeoLocation&) const = default;
};

enum class SunDay : std::uint8_t {
    Normal,      // the sun rises and sets
    PolarDay,    // the sun stays above the horizon all day
    PolarNight,  // the sun stays below the horizon all day
};

struct SunTimes {
    SunDay kind = SunDay::Normal;
    // Minutes after local midnight of the date asked for, in the UTC offset given. Only
    // meaningful on a normal day. Near the polar circles, or far from the time zone's own
    // meridian, the sunset may fall after midnight (over 1440) or the sunrise before it
    // (below 0): the times belong to the date's own daylight, not to its calendar hours.
    double sunrise_minute = 0.0;
    double sunset_minute = 0.0;
    double solar_noon_minute = 0.0;
};

// The sun's rising and setting on `date` at `place`, in local time with `utc_offset_minutes`
// (east positive: +60 for Paris in winter, -600 for Honolulu, +780 for Apia).
[[nodiscard]] SunTimes sun_times(GeoLocation place, CivilDate date, int utc_offset_minutes);

// A built-in list of well-known cities, for picking a location without typing coordinates.
struct City {
    std::string_view name;
    GeoLocation location;
};
[[nodiscard]] std::span<const City> built_in_cities();
// The city of that name, ignoring case; none when the list does not have it.
[[nodiscard]] std::optional<City> find_city(std::string_view name);
