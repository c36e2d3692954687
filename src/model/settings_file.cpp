#include "model/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/decimal.h"
#include "base/number_text.h"
#include "base/utf.h"
#include "model/keyed_list.h"

namespace {

// A percentage, and the largest value a line may hold for it (and the smallest: 0 unless
// said).
struct Level {
    float Settings::*field;
    float max;
    float min = 0.0f;
};

// A list of texts: each item percent-encoded (every byte outside '!'..'~', and '%' and ',',
// as "%XX"), the items joined with ','. An empty value is an empty list.
struct TextList {
    std::vector<std::string> Settings::*field;
};

// A keyboard shortcut ("Ctrl+Alt+PageDown"); an empty value is none (the user cleared it).
struct ShortcutOf {
    ShortcutAction action;
};

// A value kept inside a group of settings (the schedule's, the rules'), reached through a pair
// of functions, in min..max.
enum class NumberForm : std::uint8_t {
    Level,    // a percentage: as a level above
    Whole,    // a whole number ("30")
    Degrees,  // a latitude or longitude: up to four decimals (about ten metres)
    Clock,    // minutes after midnight as "HH:MM" (00:00..23:59)
};
struct Number {
    double (*get)(const Settings&);
    void (*set)(Settings&, double);
    double min;
    double max;
    NumberForm form;
};

// The programs named in rules: a list as above, each item "NAME:pause" or "NAME:LEVEL".
struct ProgramRules {};

// The schedule's night bounds: "fixed_times" or "sun".
struct Bounds {};

// A switch kept inside a group of settings.
struct Switch {
    bool (*get)(const Settings&);
    void (*set)(Settings&, bool);
};

// Each monitor's own levels: one item per monitor, "<key>;<overlay>;<brightness>;<contrast>",
// the key percent-encoded as a list item is (and ';' too), the items joined with ','.
struct MonitorLevels {};

// Each monitor's own day and night levels of the schedule: one item per monitor,
// "<key>;<day>;<night>", encoded as the monitors' levels are.
struct ScheduleMonitorLevels {};

// A change by hand and when it was made: one item "<set at>;<level>;<warmth>", the level or the
// warmth empty when it was not set by hand, then one item per monitor whose own level was,
// "<key>;<level>", encoded as the monitors' levels are; an empty value is none. The moment is
// the local wall clock as it showed then, with its offset from UTC ("2027-01-03T23:00:00+01:00"):
// the schedule finds it through UTC, so it is placed right after a restart, a change of the
// clock or of the time zone, or a daylight-saving day.
struct HandChangeHeld {};

using Field =
    std::variant<bool Settings::*, Level, DimMode Settings::*, TextList, ShortcutOf, MonitorLevels,
                 Number, ProgramRules, Bounds, Switch, ScheduleMonitorLevels, HandChangeHeld>;

struct Key {
    std::string_view name;
    Field field;
};

// Every setting in the file, in the order written. The first two lines are the ones older
// copies read: they stay first and keep their names.
const Key keys[] = {
    {"auto_start", &Settings::start_with_windows},
    {"close_to_tray", &Settings::minimize_to_tray},
    {"dim_mode", &Settings::dim_mode},
    {"auto_overlay", &Settings::auto_overlay},
    {"overlay_opacity", Level{&Settings::overlay_opacity, 100.0f}},
    {"overlay_dark_level", Level{&Settings::overlay_dark_level, 100.0f}},
    {"overlay_bright_level", Level{&Settings::overlay_bright_level, 100.0f}},
    {"auto_ddc", &Settings::auto_ddc},
    // A monitor's own scale may go beyond 100; the levels are DDC/CI values. Brightness goes
    // below 0 while the control continues below the monitor's minimum.
    {"ddc_brightness", Level{&Settings::ddc_brightness, 65535.0f, -100.0f}},
    {"ddc_contrast", Level{&Settings::ddc_contrast, 65535.0f}},
    {"ddc_dark_level", Level{&Settings::ddc_dark_level, 100.0f, -100.0f}},
    {"ddc_bright_level", Level{&Settings::ddc_bright_level, 100.0f, -100.0f}},
    {"blue_light_enabled", &Settings::blue_light_enabled},
    {"warmth_intensity", Level{&Settings::warmth_intensity, 100.0f}},
    {"ddc_warning_acknowledged", &Settings::ddc_warning_acknowledged},
    {"ddc_excluded_monitors", TextList{&Settings::ddc_excluded_monitors}},
    {"shortcut_darker", ShortcutOf{ShortcutAction::Darker}},
    {"shortcut_brighter", ShortcutOf{ShortcutAction::Brighter}},
    {"shortcut_pause", ShortcutOf{ShortcutAction::Pause}},
    // Every monitor at one level, or each at its own.
    {"same_level", &Settings::same_level},
    {"below_minimum", &Settings::below_minimum},
    {"monitor_levels", MonitorLevels{}},
    // Day and night, the desk and the program in front.
    {"schedule_enabled", Switch{[](const Settings& s) { return s.schedule.enabled; },
                                [](Settings& s, bool v) { s.schedule.enabled = v; }}},
    {"schedule_night_bounds", Bounds{}},
    {"schedule_night_begins",
     Number{[](const Settings& s) { return double(s.schedule.night_begins_minute); },
            [](Settings& s, double v) { s.schedule.night_begins_minute = int(v); }, 0, 1439,
            NumberForm::Clock}},
    {"schedule_night_ends",
     Number{[](const Settings& s) { return double(s.schedule.night_ends_minute); },
            [](Settings& s, double v) { s.schedule.night_ends_minute = int(v); }, 0, 1439,
            NumberForm::Clock}},
    {"schedule_latitude", Number{[](const Settings& s) { return s.schedule.location.latitude; },
                                 [](Settings& s, double v) { s.schedule.location.latitude = v; },
                                 -90, 90, NumberForm::Degrees}},
    {"schedule_longitude", Number{[](const Settings& s) { return s.schedule.location.longitude; },
                                  [](Settings& s, double v) { s.schedule.location.longitude = v; },
                                  -180, 180, NumberForm::Degrees}},
    {"schedule_transition_minutes",
     Number{[](const Settings& s) { return double(s.schedule.transition_minutes); },
            [](Settings& s, double v) { s.schedule.transition_minutes = int(v); }, 1, 720,
            NumberForm::Whole}},
    {"schedule_day_level", Number{[](const Settings& s) { return double(s.schedule.day_level); },
                                  [](Settings& s, double v) { s.schedule.day_level = float(v); }, 0,
                                  100, NumberForm::Level}},
    {"schedule_night_level",
     Number{[](const Settings& s) { return double(s.schedule.night_level); },
            [](Settings& s, double v) { s.schedule.night_level = float(v); }, 0, 100,
            NumberForm::Level}},
    {"schedule_day_warmth", Number{[](const Settings& s) { return double(s.schedule.day_warmth); },
                                   [](Settings& s, double v) { s.schedule.day_warmth = float(v); },
                                   0, 100, NumberForm::Level}},
    {"schedule_night_warmth",
     Number{[](const Settings& s) { return double(s.schedule.night_warmth); },
            [](Settings& s, double v) { s.schedule.night_warmth = float(v); }, 0, 100,
            NumberForm::Level}},
    {"idle_enabled", Switch{[](const Settings& s) { return s.presence.idle.enabled; },
                            [](Settings& s, bool v) { s.presence.idle.enabled = v; }}},
    {"idle_minutes", Number{[](const Settings& s) { return double(s.presence.idle.after_minutes); },
                            [](Settings& s, double v) { s.presence.idle.after_minutes = int(v); },
                            1, 1440, NumberForm::Whole}},
    {"idle_dim_by", Number{[](const Settings& s) { return double(s.presence.idle.dim_by); },
                           [](Settings& s, double v) { s.presence.idle.dim_by = float(v); }, 0, 100,
                           NumberForm::Level}},
    {"program_rules", ProgramRules{}},
    {"pause_when_full_screen",
     Switch{[](const Settings& s) { return s.presence.pause_when_full_screen; },
            [](Settings& s, bool v) { s.presence.pause_when_full_screen = v; }}},
    {"schedule_monitor_levels", ScheduleMonitorLevels{}},
    {"schedule_hand_change", HandChangeHeld{}},
};

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool plain_list_byte(unsigned char c) {
    return c >= '!' && c <= '~' && c != '%' && c != ',';
}

// Inside an item of the monitors' levels ';' parts its fields.
bool plain_level_key_byte(unsigned char c) {
    return plain_list_byte(c) && c != ';';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void append_list_item(std::string& text, std::string_view item,
                      bool (*plain)(unsigned char) = plain_list_byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (unsigned char c : item) {
        if (plain(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += digits[c >> 4];
            text += digits[c & 0x0F];
        }
    }
}

// The items of a list value; none when any item is empty or badly encoded.
std::optional<std::vector<std::string>> read_list(std::string_view value) {
    std::vector<std::string> items;
    if (value.empty()) return items;
    std::string item;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i == value.size() || value[i] == ',') {
            if (item.empty()) return std::nullopt;
            items.push_back(std::move(item));
            item.clear();
            continue;
        }
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == '%') {
            const int high = i + 1 < value.size() ? hex_digit(value[i + 1]) : -1;
            const int low = i + 2 < value.size() ? hex_digit(value[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            item += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (plain_list_byte(c)) {
            item += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    return items;
}

std::optional<bool> read_bool(std::string_view value) {
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

std::optional<int> read_whole(std::string_view value) {
    if (value.empty() || value.size() > 6) return std::nullopt;
    int number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::optional<double> read_number(std::string_view value, NumberForm form) {
    switch (form) {
        case NumberForm::Level:
            if (const auto level = read_float(value)) return *level;
            return std::nullopt;
        case NumberForm::Whole:
            if (const auto whole = read_whole(value)) return *whole;
            return std::nullopt;
        case NumberForm::Degrees:
            return read_double(value);
        case NumberForm::Clock: {
            if (value.size() != 5 || value[2] != ':') return std::nullopt;
            const auto hours = read_whole(value.substr(0, 2));
            const auto minutes = read_whole(value.substr(3, 2));
            if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
            return *hours * 60 + *minutes;
        }
    }
    return std::nullopt;
}

std::string number_text(double value, NumberForm form) {
    switch (form) {
        case NumberForm::Level:
            return shortest_text(static_cast<float>(value));
        case NumberForm::Whole:
            return whole_text(static_cast<int>(value));
        case NumberForm::Degrees:
            return degrees_text(value);
        case NumberForm::Clock:
            return clock_text(static_cast<int>(value));
    }
    return {};
}

// "game.exe:pause", "editor.exe:30": the program's name, then what its rule does.
std::optional<std::vector<ProgramRule>> read_program_rules(std::string_view value) {
    const auto items = read_list(value);
    if (!items) return std::nullopt;
    std::vector<ProgramRule> rules;
    for (const std::string& item : *items) {
        const std::size_t colon = item.rfind(':');
        if (colon == std::string::npos || colon == 0) return std::nullopt;
        ProgramRule rule;
        rule.program = item.substr(0, colon);
        const std::string_view action = std::string_view(item).substr(colon + 1);
        if (action == "pause") {
            rule.action = ProgramAction::Pause;
        } else {
            const auto level = read_float(action);
            if (!level || *level < 0.0f || *level > 100.0f) return std::nullopt;
            rule.action = ProgramAction::UseLevel;
            rule.level = *level;
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

void append_program_rules(std::string& text, const std::vector<ProgramRule>& rules) {
    bool first = true;
    for (const ProgramRule& rule : rules) {
        // A rule without a program could never match.
        if (rule.program.empty()) continue;
        if (!first) text += ',';
        std::string item = rule.program + ':';
        item +=
            rule.action == ProgramAction::Pause ? std::string("pause") : shortest_text(rule.level);
        append_list_item(text, item);
        first = false;
    }
}

// The fields of one item of a list of monitors, parted by ';'.
std::vector<std::string_view> item_fields(std::string_view item) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= item.size(); ++i) {
        if (i == item.size() || item[i] == ';') {
            fields.push_back(item.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

// A monitor's key, the first field of an item: decoded as a list item (a ';' in it was "%3B"
// and is back only now); none when empty or badly encoded.
std::optional<std::string> read_item_key(std::string_view field) {
    const auto key = read_list(field);
    if (!key || key->size() != 1) return std::nullopt;
    return (*key)[0];
}

// The items of a list of monitors, each read by `read_item`; none when any is bad. Of two
// items of one key the later counts.
template <typename Item, typename ReadItem>
std::optional<std::vector<Item>> read_monitor_items(std::string_view value, ReadItem read_item) {
    std::vector<Item> items;
    if (value.empty()) return items;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] != ',') continue;
        std::optional<Item> item = read_item(value.substr(start, i - start));
        if (!item) return std::nullopt;
        put_by_key(items, std::move(*item));
        start = i + 1;
    }
    return items;
}

// A monitor's levels from one item of the list; none when a field is missing, not a number or
// out of its range.
std::optional<MonitorLevel> read_monitor_level(std::string_view item) {
    const std::vector<std::string_view> fields = item_fields(item);
    if (fields.size() != 4) return std::nullopt;
    MonitorLevel level;
    auto key = read_item_key(fields[0]);
    if (!key) return std::nullopt;
    level.key = std::move(*key);
    const std::optional<float> overlay = read_float(fields[1]);
    const std::optional<float> brightness = read_float(fields[2]);
    const std::optional<float> contrast = read_float(fields[3]);
    if (!overlay || *overlay < 0.0f || *overlay > 100.0f) return std::nullopt;
    if (!brightness || *brightness < -100.0f || *brightness > 65535.0f) return std::nullopt;
    if (!contrast || *contrast < 0.0f || *contrast > 65535.0f) return std::nullopt;
    level.overlay_opacity = *overlay;
    level.ddc_brightness = *brightness;
    level.ddc_contrast = *contrast;
    return level;
}

std::optional<std::vector<MonitorLevel>> read_monitor_levels(std::string_view value) {
    return read_monitor_items<MonitorLevel>(value, read_monitor_level);
}

// A monitor's day and night levels from one item; none when a field is missing, not a number
// or outside 0..100.
std::optional<MonitorDayLevels> read_monitor_day_levels(std::string_view item) {
    const std::vector<std::string_view> fields = item_fields(item);
    if (fields.size() != 3) return std::nullopt;
    MonitorDayLevels levels;
    auto key = read_item_key(fields[0]);
    if (!key) return std::nullopt;
    levels.key = std::move(*key);
    const std::optional<float> day = read_float(fields[1]);
    const std::optional<float> night = read_float(fields[2]);
    if (!day || *day < 0.0f || *day > 100.0f) return std::nullopt;
    if (!night || *night < 0.0f || *night > 100.0f) return std::nullopt;
    levels.day_level = *day;
    levels.night_level = *night;
    return levels;
}

std::optional<std::vector<MonitorDayLevels>> read_schedule_monitor_levels(std::string_view value) {
    return read_monitor_items<MonitorDayLevels>(value, read_monitor_day_levels);
}

// Writes the items of a list of monitors: the key encoded, then the item's numbers, each after
// a ';'. An item without a key names no monitor and is left out.
template <typename Item, typename Numbers>
void append_monitor_items(std::string& text, const std::vector<Item>& items, Numbers numbers) {
    bool first = true;
    for (const Item& item : items) {
        if (item.key.empty()) continue;
        if (!first) text += ',';
        append_list_item(text, item.key, plain_level_key_byte);
        for (float value : numbers(item)) {
            text += ';';
            text += shortest_text(value);
        }
        first = false;
    }
}

// A number of exactly `digits` decimal digits at `at` in `text`; none otherwise.
std::optional<int> fixed_digits(std::string_view text, std::size_t at, std::size_t digits) {
    if (at + digits > text.size()) return std::nullopt;
    int number = 0;
    for (char c : text.substr(at, digits)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// "YYYY-MM-DDTHH:MM:SS+HH:MM" (or "-HH:MM" west of Greenwich); none unless it is a real date
// and time and an offset within 18 hours.
std::optional<WallClock> read_wall_clock(std::string_view text) {
    if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || (text[19] != '+' && text[19] != '-') ||
        text[22] != ':') {
        return std::nullopt;
    }
    const auto year = fixed_digits(text, 0, 4), month = fixed_digits(text, 5, 2),
               day = fixed_digits(text, 8, 2), hour = fixed_digits(text, 11, 2),
               minute = fixed_digits(text, 14, 2), second = fixed_digits(text, 17, 2),
               offset_hours = fixed_digits(text, 20, 2), offset_minutes = fixed_digits(text, 23, 2);
    if (!year || !month || !day || !hour || !minute || !second || !offset_hours ||
        !offset_minutes) {
        return std::nullopt;
    }
    const CivilDate date{*year, *month, *day};
    if (civil_from_days(days_from_civil(date)) != date) return std::nullopt;  // 31 April
    if (*hour > 23 || *minute > 59 || *second > 59 || *offset_minutes > 59) return std::nullopt;
    const int offset = *offset_hours * 60 + *offset_minutes;
    if (offset > 18 * 60) return std::nullopt;
    return WallClock{date, (*hour * 60 + *minute) * 60 + *second,
                     text[19] == '-' ? -offset : offset};
}

void append_wall_clock(std::string& text, const WallClock& clock) {
    const int offset =
        clock.utc_offset_minutes < 0 ? -clock.utc_offset_minutes : clock.utc_offset_minutes;
    text += whole_text(clock.date.year, 4);
    text += '-';
    text += whole_text(clock.date.month, 2);
    text += '-';
    text += whole_text(clock.date.day, 2);
    text += 'T';
    text += whole_text(clock.second_of_day / 3600, 2);
    text += ':';
    text += whole_text(clock.second_of_day / 60 % 60, 2);
    text += ':';
    text += whole_text(clock.second_of_day % 60, 2);
    text += clock.utc_offset_minutes < 0 ? '-' : '+';
    text += whole_text(offset / 60, 2);
    text += ':';
    text += whole_text(offset % 60, 2);
}

// A percentage set by hand, or none when the field is empty; false when it is neither.
bool read_hand_percent(std::string_view field, std::optional<float>& into) {
    if (field.empty()) return true;
    const std::optional<float> number = read_float(field);
    if (!number || !(*number >= 0.0f && *number <= 100.0f)) return false;
    into = *number;
    return true;
}

std::optional<MonitorHandLevel> read_monitor_hand_level(std::string_view item) {
    const std::vector<std::string_view> fields = item_fields(item);
    if (fields.size() != 2) return std::nullopt;
    auto key = read_item_key(fields[0]);
    std::optional<float> level;
    if (!key || fields[1].empty() || !read_hand_percent(fields[1], level)) return std::nullopt;
    return MonitorHandLevel{std::move(*key), *level};
}

// What a value of the change by hand says: whether it reads at all (anything that does not
// read whole, or a change that holds nothing, is bad), and if so the change, none when the
// value is empty.
struct HandChangeValue {
    bool readable = false;
    std::optional<HandChange> hand;
};

HandChangeValue read_hand_change(std::string_view value) {
    if (value.empty()) return {true, std::nullopt};
    const std::size_t comma = value.find(',');
    const std::vector<std::string_view> fields = item_fields(value.substr(0, comma));
    if (fields.size() != 3) return {};
    HandChange hand;
    const auto set_at = read_wall_clock(fields[0]);
    if (!set_at || !read_hand_percent(fields[1], hand.level) ||
        !read_hand_percent(fields[2], hand.warmth)) {
        return {};
    }
    hand.set_at = *set_at;
    if (comma != std::string_view::npos) {
        const std::string_view monitors = value.substr(comma + 1);
        auto levels = read_monitor_items<MonitorHandLevel>(monitors, read_monitor_hand_level);
        if (monitors.empty() || !levels) return {};
        hand.monitor_levels = std::move(*levels);
    }
    if (!hand.level && !hand.warmth && hand.monitor_levels.empty()) return {};
    return {true, std::move(hand)};
}

// Writes nothing for none, and for a change the file could not read back (it holds nothing,
// or its moment is no real date): a line that reads as bad would be written again beside
// itself at every save.
void append_hand_change(std::string& text, const std::optional<HandChange>& hand) {
    if (!hand) return;
    std::string value;
    append_wall_clock(value, hand->set_at);
    value += ';';
    if (hand->level) value += shortest_text(*hand->level);
    value += ';';
    if (hand->warmth) value += shortest_text(*hand->warmth);
    const bool any_monitor =
        std::any_of(hand->monitor_levels.begin(), hand->monitor_levels.end(),
                    [](const MonitorHandLevel& own) { return !own.key.empty(); });
    if (any_monitor) {
        value += ',';
        append_monitor_items(value, hand->monitor_levels,
                             [](const MonitorHandLevel& own) { return std::array{own.level}; });
    }
    if (read_hand_change(value).hand) text += value;
}

const Key* find_key(std::string_view name) {
    for (const Key& key : keys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

// Sets the field from the value text; a bad value changes nothing and returns false.
struct Reader {
    Settings& settings;
    std::string_view value;

    bool operator()(bool Settings::*field) const {
        if (value != "true" && value != "false") return false;
        settings.*field = value == "true";
        return true;
    }
    bool operator()(const Level& level) const {
        const std::optional<float> number = read_float(value);
        if (!number || *number < level.min || *number > level.max) return false;
        settings.*level.field = *number;
        return true;
    }
    bool operator()(DimMode Settings::*field) const {
        if (value != "overlay" && value != "ddc_ci") return false;
        settings.*field = value == "ddc_ci" ? DimMode::DdcCi : DimMode::Overlay;
        return true;
    }
    bool operator()(const TextList& list) const {
        auto items = read_list(value);
        if (!items) return false;
        settings.*list.field = std::move(*items);
        return true;
    }
    bool operator()(const ShortcutOf& of) const {
        auto& slot = settings.shortcuts[static_cast<std::size_t>(of.action)];
        if (value.empty()) {
            slot.reset();
            return true;
        }
        const auto shortcut = parse_shortcut(value);
        if (!shortcut) return false;
        slot = *shortcut;
        return true;
    }
    bool operator()(const Number& number) const {
        const auto read = read_number(value, number.form);
        if (!read || !(*read >= number.min && *read <= number.max)) return false;
        number.set(settings, *read);
        return true;
    }
    bool operator()(ProgramRules) const {
        auto rules = read_program_rules(value);
        if (!rules) return false;
        settings.presence.programs = std::move(*rules);
        return true;
    }
    bool operator()(Bounds) const {
        if (value != "fixed_times" && value != "sun") return false;
        settings.schedule.bounds = value == "sun" ? NightBounds::Sun : NightBounds::FixedTimes;
        return true;
    }
    bool operator()(const Switch& field) const {
        const auto read = read_bool(value);
        if (!read) return false;
        field.set(settings, *read);
        return true;
    }
    bool operator()(MonitorLevels) const {
        auto levels = read_monitor_levels(value);
        if (!levels) return false;
        settings.monitor_levels = std::move(*levels);
        return true;
    }
    bool operator()(ScheduleMonitorLevels) const {
        auto levels = read_schedule_monitor_levels(value);
        if (!levels) return false;
        settings.schedule.monitor_levels = std::move(*levels);
        return true;
    }
    bool operator()(HandChangeHeld) const {
        HandChangeValue read = read_hand_change(value);
        if (!read.readable) return false;
        settings.hand_change = std::move(read.hand);
        return true;
    }
};

struct Writer {
    const Settings& settings;
    std::string& text;

    void operator()(bool Settings::*field) const { text += settings.*field ? "true" : "false"; }
    void operator()(const Level& level) const {
        // Sliders move in whole steps; a value that is not whole keeps the digits it needs.
        text += shortest_text(settings.*level.field);
    }
    void operator()(DimMode Settings::*field) const {
        text += settings.*field == DimMode::DdcCi ? "ddc_ci" : "overlay";
    }
    void operator()(const TextList& list) const {
        bool first = true;
        for (const std::string& item : settings.*list.field) {
            // An empty item could not be told from none: it names no monitor anyway.
            if (item.empty()) continue;
            if (!first) text += ',';
            append_list_item(text, item);
            first = false;
        }
    }
    void operator()(const ShortcutOf& of) const {
        const auto& slot = settings.shortcuts[static_cast<std::size_t>(of.action)];
        if (slot) text += shortcut_text(*slot);
    }
    void operator()(const Number& number) const {
        text += number_text(number.get(settings), number.form);
    }
    void operator()(ProgramRules) const { append_program_rules(text, settings.presence.programs); }
    void operator()(Bounds) const {
        text += settings.schedule.bounds == NightBounds::Sun ? "sun" : "fixed_times";
    }
    void operator()(const Switch& field) const { text += field.get(settings) ? "true" : "false"; }
    void operator()(MonitorLevels) const {
        append_monitor_items(text, settings.monitor_levels, [](const MonitorLevel& level) {
            return std::array{level.overlay_opacity, level.ddc_brightness, level.ddc_contrast};
        });
    }
    void operator()(ScheduleMonitorLevels) const {
        append_monitor_items(text, settings.schedule.monitor_levels,
                             [](const MonitorDayLevels& levels) {
                                 return std::array{levels.day_level, levels.night_level};
                             });
    }
    void operator()(HandChangeHeld) const { append_hand_change(text, settings.hand_change); }
};

// The key a line is about and whether its value is good; none for a line the program does not
// know (not UTF-8, no '=', another key).
struct LineKey {
    const Key* key = nullptr;
    std::string_view value;
};

LineKey line_key(std::string_view line) {
    if (!is_valid_utf8(line)) return {};
    line = trim_unicode_space(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    return {find_key(trim_unicode_space(line.substr(0, equals))),
            trim_unicode_space(line.substr(equals + 1))};
}

void read_line(std::string_view line, SettingsFileContent& content) {
    const LineKey found = line_key(line);
    if (!found.key) return;
    if (std::visit(Reader{content.settings, found.value}, found.key->field) &&
        found.key->name == keys[0].name) {
        content.has_auto_start = true;
    }
}

// One line of a file: its text and its ending ("\n", "\r\n", or none for a last line without
// one).
struct Line {
    std::string_view text;
    std::string_view ending;
};

std::vector<Line> split_lines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t feed = bytes.find('\n', start);
        if (feed == std::string_view::npos) {
            lines.push_back({bytes.substr(start), {}});
            break;
        }
        std::size_t end = feed;
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.push_back({bytes.substr(start, end - start), bytes.substr(end, feed + 1 - end)});
        start = feed + 1;
    }
    return lines;
}

std::string key_line(const Key& key, const Settings& settings) {
    std::string text(key.name);
    text += '=';
    std::visit(Writer{settings, text}, key.field);
    return text;
}

std::size_t key_index(const Key* key) {
    return static_cast<std::size_t>(key - keys);
}

// Whether two settings hold the same value for a key.
struct Same {
    const Settings& a;
    const Settings& b;
    bool operator()(bool Settings::*field) const { return a.*field == b.*field; }
    bool operator()(const Level& level) const { return a.*level.field == b.*level.field; }
    bool operator()(DimMode Settings::*field) const { return a.*field == b.*field; }
    bool operator()(const TextList& list) const { return a.*list.field == b.*list.field; }
    bool operator()(const ShortcutOf& of) const {
        const auto i = static_cast<std::size_t>(of.action);
        return a.shortcuts[i] == b.shortcuts[i];
    }
    bool operator()(const Number& number) const { return number.get(a) == number.get(b); }
    bool operator()(ProgramRules) const { return a.presence.programs == b.presence.programs; }
    bool operator()(Bounds) const { return a.schedule.bounds == b.schedule.bounds; }
    bool operator()(const Switch& field) const { return field.get(a) == field.get(b); }
    bool operator()(MonitorLevels) const { return a.monitor_levels == b.monitor_levels; }
    bool operator()(ScheduleMonitorLevels) const {
        return a.schedule.monitor_levels == b.schedule.monitor_levels;
    }
    bool operator()(HandChangeHeld) const { return a.hand_change == b.hand_change; }
};

// Copies a key's value from one settings to another.
struct Copy {
    Settings& to;
    const Settings& from;
    void operator()(bool Settings::*field) const { to.*field = from.*field; }
    void operator()(const Level& level) const { to.*level.field = from.*level.field; }
    void operator()(DimMode Settings::*field) const { to.*field = from.*field; }
    void operator()(const TextList& list) const { to.*list.field = from.*list.field; }
    void operator()(const ShortcutOf& of) const {
        const auto i = static_cast<std::size_t>(of.action);
        to.shortcuts[i] = from.shortcuts[i];
    }
    void operator()(const Number& number) const { number.set(to, number.get(from)); }
    void operator()(ProgramRules) const { to.presence.programs = from.presence.programs; }
    void operator()(Bounds) const { to.schedule.bounds = from.schedule.bounds; }
    void operator()(const Switch& field) const { field.set(to, field.get(from)); }
    void operator()(MonitorLevels) const { to.monitor_levels = from.monitor_levels; }
    void operator()(ScheduleMonitorLevels) const {
        to.schedule.monitor_levels = from.schedule.monitor_levels;
    }
    void operator()(HandChangeHeld) const { to.hand_change = from.hand_change; }
};

}  // namespace

SettingsFileContent parse_settings(std::string_view bytes) {
    SettingsFileContent content;
    if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        read_line(bytes.substr(start, end - start), content);
        start = end + 1;
    }
    return content;
}

std::string format_settings(const Settings& settings) {
    std::string text;
    for (const Key& key : keys) {
        text += key_line(key, settings);
        text += '\n';
    }
    return text;
}

std::string rewrite_settings(std::string_view existing, const Settings& settings) {
    if (existing.starts_with(byte_order_mark)) existing.remove_prefix(byte_order_mark.size());
    const std::vector<Line> lines = split_lines(existing);
    constexpr std::size_t key_count = std::size(keys);
    constexpr std::size_t none = static_cast<std::size_t>(-1);

    // The first two lines are always the program's: a file that begins with good lines of
    // these keys has them replaced, in place.
    std::size_t first = 0;
    for (std::size_t k = 0; k < 2 && first < lines.size(); ++k) {
        const LineKey found = line_key(lines[first].text);
        Settings scratch;
        if (found.key != &keys[k] || !std::visit(Reader{scratch, found.value}, found.key->field)) {
            break;
        }
        ++first;
    }

    // For each key, the line reading takes (its last good line) and its last bad line.
    std::vector<std::size_t> taken(key_count, none);
    std::vector<std::size_t> last_bad(key_count, none);
    std::vector<const Key*> line_keys(lines.size(), nullptr);
    std::vector<bool> reads_as_is(lines.size(), false);
    for (std::size_t i = first; i < lines.size(); ++i) {
        const LineKey found = line_key(lines[i].text);
        if (!found.key) continue;
        line_keys[i] = found.key;
        const std::size_t k = key_index(found.key);
        Settings scratch = settings;
        if (std::visit(Reader{scratch, found.value}, found.key->field)) {
            taken[k] = i;
            reads_as_is[i] = scratch == settings;
        } else {
            last_bad[k] = i;
        }
    }
    // Where a key with no good line goes: after its last bad line, else at the end.
    std::vector<std::vector<std::size_t>> inserted_after(lines.size());
    std::vector<std::size_t> appended;
    for (std::size_t k = 2; k < key_count; ++k) {
        if (taken[k] != none) continue;
        if (last_bad[k] != none) {
            inserted_after[last_bad[k]].push_back(k);
        } else {
            appended.push_back(k);
        }
    }

    std::vector<std::pair<std::string, std::string_view>> out;
    out.emplace_back(key_line(keys[0], settings), "\n");
    out.emplace_back(key_line(keys[1], settings), "\n");
    for (std::size_t i = first; i < lines.size(); ++i) {
        const Key* key = line_keys[i];
        if (key && taken[key_index(key)] == i && !reads_as_is[i]) {
            out.emplace_back(key_line(*key, settings), lines[i].ending);
        } else {
            out.emplace_back(std::string(lines[i].text), lines[i].ending);
        }
        for (std::size_t k : inserted_after[i]) out.emplace_back(key_line(keys[k], settings), "\n");
    }
    for (std::size_t k : appended) out.emplace_back(key_line(keys[k], settings), "\n");

    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        text += out[i].first;
        // A last line without an ending keeps none, unless a line now follows it.
        text +=
            out[i].second.empty() && i + 1 < out.size() ? std::string_view("\n") : out[i].second;
    }
    return text;
}

Settings merge_settings(const Settings& file, const Settings& started_from,
                        const Settings& session) {
    Settings merged = session;
    // The first key, start with Windows, stays the session's.
    for (std::size_t k = 1; k < std::size(keys); ++k) {
        if (std::visit(Same{session, started_from}, keys[k].field)) {
            std::visit(Copy{merged, file}, keys[k].field);
        }
    }
    return merged;
}

std::size_t settings_head_length(std::string_view first_bytes, bool whole_file) {
    if (whole_file) return first_bytes.size();
    const std::size_t feed = first_bytes.find_last_of('\n');
    return feed == std::string_view::npos ? 0 : feed + 1;
}

std::string config_path_beside(std::string_view executable_path) {
    const std::size_t slash = executable_path.find_last_of("\\/");
    if (executable_path.empty() || slash == std::string_view::npos) {
        return std::string(config_file_name);
    }
    std::string path(executable_path.substr(0, slash + 1));
    path += config_file_name;
    return path;
}
