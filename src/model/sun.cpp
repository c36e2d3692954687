#include "model/sun.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double radians(double degrees) {
    return degrees * pi / 180.0;
}
constexpr double degrees(double radians) {
    return radians * 180.0 / pi;
}

// The sun's declination (degrees) and the equation of time (minutes) at an instant, given in
// Julian centuries since the J2000.0 epoch.
struct SunPosition {
    double declination = 0.0;
    double equation_of_time = 0.0;
};

SunPosition sun_position(double centuries) {
    const double t = centuries;
    const double mean_longitude = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double mean_anomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = radians(mean_anomaly);
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
    const double true_longitude = mean_longitude + centre;
    const double node = radians(125.04 - 1934.136 * t);
    const double apparent_longitude = true_longitude - 0.00569 - 0.00478 * std::sin(node);
    const double mean_obliquity =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = radians(mean_obliquity + 0.00256 * std::cos(node));

    SunPosition position;
    position.declination =
        degrees(std::asin(std::sin(obliquity) * std::sin(radians(apparent_longitude))));
    const double y = std::pow(std::tan(obliquity / 2.0), 2.0);
    const double l0 = radians(mean_longitude);
    position.equation_of_time =
        4.0 * degrees(y * std::sin(2 * l0) - 2 * eccentricity * std::sin(m) +
                      4 * eccentricity * y * std::sin(m) * std::cos(2 * l0) -
                      0.5 * y * y * std::sin(4 * l0) -
                      1.25 * eccentricity * eccentricity * std::sin(2 * m));
    return position;
}

// The cosine of the hour angle at which the sun's upper limb touches the horizon, refraction
// included; outside -1..1 the sun does not cross the horizon that day.
double horizon_hour_angle_cosine(double latitude, double declination) {
    const double phi = radians(latitude);
    const double delta = radians(declination);
    return (std::cos(radians(90.833)) - std::sin(phi) * std::sin(delta)) /
           (std::cos(phi) * std::cos(delta));
}

}  // namespace

std::int64_t days_from_civil(CivilDate date) {
    // Counting years from March makes the leap day the last day of the year.
    const std::int64_t y = static_cast<std::int64_t>(date.year) - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t month_from_march = (date.month + 9) % 12;
    const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t day_of_era = z - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    date.month =
        static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

CivilDate add_days(CivilDate date, int days) {
    return civil_from_days(days_from_civil(date) + days);
}

SunTimes sun_times(GeoLocation place, CivilDate date, int utc_offset_minutes) {
    const double latitude = std::clamp(place.latitude, -89.99, 89.99);
    const double longitude = place.longitude;
    // Julian day of the local midnight that begins the date.
    const double local_midnight =
        static_cast<double>(days_from_civil(date)) + 2440587.5 - utc_offset_minutes / 1440.0;
    const auto centuries_at = [&](double local_minute) {
        return (local_midnight + local_minute / 1440.0 - 2451545.0) / 36525.0;
    };
    // The sun crosses the meridian at 12:00 local mean solar time, corrected by the equation
    // of time; the date line may put that on the neighbouring calendar day, so the crossing
    // nearest the date's own noon is the one taken.
    const auto solar_noon = [&](double equation_of_time) {
        return 720.0 +
               std::remainder(-4.0 * longitude - equation_of_time + utc_offset_minutes, 1440.0);
    };

    SunTimes times;
    double noon = 720.0;
    for (int pass = 0; pass < 3; ++pass)
        noon = solar_noon(sun_position(centuries_at(noon)).equation_of_time);
    times.solar_noon_minute = noon;

    const double noon_cosine =
        horizon_hour_angle_cosine(latitude, sun_position(centuries_at(noon)).declination);
    if (noon_cosine > 1.0) {
        times.kind = SunDay::PolarNight;
        return times;
    }
    if (noon_cosine < -1.0) {
        times.kind = SunDay::PolarDay;
        return times;
    }

    // Each event is refined with the sun's position at the event itself: the declination
    // moves by up to 0.4 degrees a day, which is minutes at high latitudes.
    const auto event = [&](double sign) {
        double minute = noon + sign * 4.0 * degrees(std::acos(noon_cosine));
        for (int pass = 0; pass < 3; ++pass) {
            const SunPosition position = sun_position(centuries_at(minute));
            const double cosine =
                std::clamp(horizon_hour_angle_cosine(latitude, position.declination), -1.0, 1.0);
            minute =
                solar_noon(position.equation_of_time) + sign * 4.0 * degrees(std::acos(cosine));
        }
        return minute;
    };
    times.sunrise_minute = event(-1.0);
    times.sunset_minute = event(+1.0);
    return times;
}

namespace {

// Spread over both hemispheres and every band of time zones, the date line's two sides
// included.
constexpr std::array<City, 48> cities{{
    {"Amsterdam", {52.3676, 4.9041}},    {"Anchorage", {61.2181, -149.9003}},
    {"Apia", {-13.8333, -171.7500}},     {"Athens", {37.9838, 23.7275}},
    {"Auckland", {-36.8485, 174.7633}},  {"Bangkok", {13.7563, 100.5018}},
    {"Beijing", {39.9042, 116.4074}},    {"Berlin", {52.5200, 13.4050}},
    {"Bogotá", {4.7110, -74.0721}},      {"Buenos Aires", {-34.6037, -58.3816}},
    {"Cairo", {30.0444, 31.2357}},       {"Cape Town", {-33.9249, 18.4241}},
    {"Chicago", {41.8781, -87.6298}},    {"Delhi", {28.6139, 77.2090}},
    {"Denver", {39.7392, -104.9903}},    {"Dubai", {25.2048, 55.2708}},
    {"Helsinki", {60.1699, 24.9384}},    {"Honolulu", {21.3069, -157.8583}},
    {"Hong Kong", {22.3193, 114.1694}},  {"Istanbul", {41.0082, 28.9784}},
    {"Jakarta", {-6.2088, 106.8456}},    {"Johannesburg", {-26.2041, 28.0473}},
    {"Lagos", {6.5244, 3.3792}},         {"Lima", {-12.0464, -77.0428}},
    {"London", {51.5074, -0.1278}},      {"Los Angeles", {34.0522, -118.2437}},
    {"Madrid", {40.4168, -3.7038}},      {"Mexico City", {19.4326, -99.1332}},
    {"Moscow", {55.7558, 37.6173}},      {"Mumbai", {19.0760, 72.8777}},
    {"Nairobi", {-1.2921, 36.8219}},     {"New York", {40.7128, -74.0060}},
    {"Oslo", {59.9139, 10.7522}},        {"Paris", {48.8566, 2.3522}},
    {"Perth", {-31.9505, 115.8605}},     {"Reykjavík", {64.1466, -21.9426}},
    {"Rome", {41.9028, 12.4964}},        {"Santiago", {-33.4489, -70.6693}},
    {"São Paulo", {-23.5505, -46.6333}}, {"Seoul", {37.5665, 126.9780}},
    {"Singapore", {1.3521, 103.8198}},   {"Stockholm", {59.3293, 18.0686}},
    {"Sydney", {-33.8688, 151.2093}},    {"Tokyo", {35.6762, 139.6503}},
    {"Toronto", {43.6532, -79.3832}},    {"Tromsø", {69.6492, 18.9553}},
    {"Vancouver", {49.2827, -123.1207}}, {"Warsaw", {52.2297, 21.0122}},
}};

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::span<const City> built_in_cities() {
    return cities;
}

std::optional<City> find_city(std::string_view name) {
    for (const City& city : cities)
        if (same_name(city.name, name)) return city;
    return std::nullopt;
}
