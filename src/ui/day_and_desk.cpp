/*
 * Moves scheduled levels, changes by hand and the desk's effects through the shared AppState.
 * Levels are handled here as "percent darker", whichever method is in use, and turned into
 * brightness only when a DDC/CI setting is written. note_hand_change compares the settings with an
 * earlier copy and records what moved; follow_schedule then writes the schedule's answer, that
 * record included, into the settings. follow_desk reads the schedule state left there for its
 * status text, so it belongs after follow_schedule, and it puts its result in desk_override
 * instead of the settings. The typing functions edit a text buffer in the same state and touch the
 * settings only once Enter is accepted.
 */
#include "ui/day_and_desk.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/decimal.h"
#include "model/keyed_list.h"
#include "model/monitor_level.h"
#include "ui/dimming.h"

namespace {

// NaN is caught first because std::clamp would hand it back unchanged: its comparisons with both
// bounds are false.
float limited(float level) {
    if (std::isnan(level)) return 0.0f;
    return std::clamp(level, 0.0f, 100.0f);
}

// For DDC/CI the level is stored as its complement: a level of 30 becomes a brightness of 70. In
// the automatic mode of the method in use nothing is written.
void set_level_in_use(Settings& s, float level) {
    if (s.dim_mode == DimMode::Overlay) {
        if (!s.auto_overlay) s.overlay_opacity = limited(level);
    } else if (!s.auto_ddc) {
        s.ddc_brightness = 100.0f - limited(level);
    }
}

void set_warmth_in_force(Settings& s, float warmth) {
    // A warmth of 0 is no tint: the switch follows the schedule as the strength does.
    s.blue_light_enabled = warmth > 0.0f;
    // At 0 the stored strength is left alone, so it is still there when the tint is switched on
    // again.
    if (warmth > 0.0f) s.warmth_intensity = limited(warmth);
}

// Levels pass through "100 minus" in float, so exact equality could report a move where there is
// only rounding.
bool near(float a, float b) {
    return std::fabs(a - b) < 0.01f;
}

// A monitor's own level in the method in use, as `level_in_use` reads the shared one; none
// unless levels are per monitor.
std::optional<float> monitor_level_in_use(const Settings& s, const std::string& key) {
    if (!levels_per_monitor(s)) return std::nullopt;
    const MonitorLevel level = monitor_level(s, key);
    return s.dim_mode == DimMode::Overlay ? level.overlay_opacity : 100.0f - level.ddc_brightness;
}

void set_monitor_level_in_use(Settings& s, const std::string& key, float level) {
    // Starts from the monitor's present entry, so writing one method's level keeps the other's.
    MonitorLevel own = monitor_level(s, key);
    if (s.dim_mode == DimMode::Overlay) {
        own.overlay_opacity = limited(level);
    } else {
        own.ddc_brightness = 100.0f - limited(level);
    }
    set_monitor_level(s, std::move(own));
}

void set_hand_level(HandChange& hand, const std::string& key, float level) {
    put_by_key(hand.monitor_levels, MonitorHandLevel{key, level});
}

WallClock now_of(const AppState& state) {
    return state.wall_clock ? state.wall_clock() : WallClock{};
}

// The character a key types into a field; none for a key that types nothing there.
std::optional<char> typed_char(TypedField field, unsigned key, bool shift) {
    // These are Windows virtual-key codes; digits and letters have the codes of their ASCII
    // characters, letters as capitals. Numpad code 0x62 therefore gives '0' + 2, which is '2'.
    constexpr unsigned numpad_0 = 0x60, numpad_9 = 0x69, subtract = 0x6D, decimal = 0x6E,
                       oem_minus = 0xBD, oem_period = 0xBE, space = 0x20;
    const bool number = field != TypedField::Program;
    if (key >= '0' && key <= '9' && !shift) return static_cast<char>(key);
    if (key >= numpad_0 && key <= numpad_9) return static_cast<char>('0' + key - numpad_0);
    if ((key == oem_period && !shift) || key == decimal) return '.';
    if ((key == oem_minus && !shift) || key == subtract) return '-';
    // Latitude and longitude take only digits, a period and a minus; what follows applies to
    // program names alone.
    if (number) return std::nullopt;
    if (key >= 'A' && key <= 'Z') return static_cast<char>(shift ? key : key - 'A' + 'a');
    if (key == oem_minus && shift) return '_';
    if (key == space) return ' ';
    return std::nullopt;
}

// Needs state.typing to be set, which type_key checks first. On false the settings are untouched
// and the typed text stays for correction.
bool take_typed(AppState& state) {
    const std::string text = state.typed;
    switch (*state.typing) {
        case TypedField::Latitude:
        case TypedField::Longitude: {
            const bool latitude = *state.typing == TypedField::Latitude;
            const double limit = latitude ? 90.0 : 180.0;
            const auto value = read_double(text);
            if (!value || *value < -limit || *value > limit) return false;
            double& field = latitude ? state.settings.schedule.location.latitude
                                     : state.settings.schedule.location.longitude;
            // Kept to the file's four decimals, so what shows is what is saved.
            field = std::round(*value * 10000.0) / 10000.0;
            return true;
        }
        case TypedField::Program: {
            std::string name = text;
            while (!name.empty() && name.back() == ' ') name.pop_back();
            while (!name.empty() && name.front() == ' ') name.erase(name.begin());
            if (name.empty()) return false;
            auto& programs = state.settings.presence.programs;
            // A name that an existing rule already matches adds no second rule, but still counts
            // as taken, so the field closes.
            const bool known =
                std::any_of(programs.begin(), programs.end(),
                            [&](const ProgramRule& r) { return rule_matches(r.program, name); });
            if (!known) programs.push_back({name, ProgramAction::Pause, 0.0f});
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<float> level_in_use(const Settings& s) {
    if (s.dim_mode == DimMode::Overlay) {
        if (s.auto_overlay) return std::nullopt;
        return s.overlay_opacity;
    }
    if (s.auto_ddc) return std::nullopt;
    return 100.0f - s.ddc_brightness;
}

float warmth_in_force(const Settings& s) {
    return s.blue_light_enabled ? s.warmth_intensity : 0.0f;
}

// `before` must be a copy made before the message was applied. A level that was none before, as on
// leaving Auto, counts as moved.
void note_hand_change(AppState& state, const Settings& before) {
    const Settings& after = state.settings;
    if (!after.schedule.enabled) return;
    const auto level = level_in_use(after);
    const bool level_moved =
        level && (!level_in_use(before) || !near(*level, *level_in_use(before)));
    const bool warmth_moved = !near(warmth_in_force(after), warmth_in_force(before));
    // While levels are per monitor, each monitor whose own level moved.
    std::vector<std::pair<std::string, float>> monitors_moved;
    for (const DisplayInfo& d : state.displays) {
        const auto now = monitor_level_in_use(after, d.key);
        if (d.key.empty() || !now) continue;
        const auto was = monitor_level_in_use(before, d.key);
        if (!was || !near(*now, *was)) monitors_moved.emplace_back(d.key, *now);
    }
    if (!level_moved && !warmth_moved && monitors_moved.empty()) return;
    HandChange hand;
    // What was set by hand before and still holds keeps holding beside the new change.
    if (state.schedule_state.hand_change_holds && state.settings.hand_change) {
        // Copied only while it still holds, or an ended change would come back to life. If a level
        // of 40 is held and the warmth is then moved, the new record has both, and both count from
        // the new time.
        hand = *state.settings.hand_change;
    }
    if (level_moved) hand.level = *level;
    if (warmth_moved) hand.warmth = warmth_in_force(after);
    for (const auto& [key, moved] : monitors_moved) set_hand_level(hand, key, moved);
    hand.set_at = now_of(state);
    state.settings.hand_change = hand;
}

bool follow_schedule(AppState& state) {
    Settings& s = state.settings;
    const Settings before = s;
    if (!s.schedule.enabled) {
        state.schedule_state = {};
        s.hand_change.reset();
        return s != before;
    }
    const ScheduleState answer = schedule_at(s.schedule, now_of(state), s.hand_change);
    // A change by hand that a finished transition has ended is forgotten (and so leaves the
    // settings file).
    if (!answer.hand_change_holds &&
        (answer.phase == DayPhase::Day || answer.phase == DayPhase::Night)) {
        // Done before the monitors are handled below, so their own changes by hand are dropped in
        // the same pass. During a transition the record stays.
        s.hand_change.reset();
    }
    state.schedule_state = answer;
    // A level already within 0.01 is not rewritten, so a repeated call with the same answer does
    // not report a change.
    if (const auto level = level_in_use(s); level && !near(*level, answer.level)) {
        set_level_in_use(s, answer.level);
    }
    if (!near(warmth_in_force(s), answer.warmth)) set_warmth_in_force(s, answer.warmth);
    // While levels are per monitor, each monitor follows its own pair (or the shared one), and
    // its own change by hand.
    for (const DisplayInfo& d : state.displays) {
        const auto level = monitor_level_in_use(s, d.key);
        if (d.key.empty() || !level) continue;
        const MonitorDayLevels pair = monitor_day_levels(s.schedule, d.key);
        const std::optional<float> by_hand =
            s.hand_change ? hand_level_of(*s.hand_change, d.key) : std::nullopt;
        const float wanted = scheduled_value(answer, pair.day_level, pair.night_level, by_hand);
        if (!near(*level, wanted)) set_monitor_level_in_use(s, d.key, wanted);
    }
    return s != before;
}

bool follow_desk(AppState& state) {
    const Settings& s = state.settings;
    const PresenceRules& rules = s.presence;
    const std::string base_status = schedule_status(state.schedule_state);
    // In Auto there is no level, and 0 is passed in its place.
    PresenceDecision decision =
        decide_presence(rules, level_in_use(s).value_or(0.0f), base_status, state.desk);
    DeskOverride over;
    over.paused = decision.paused;
    if (!decision.paused) {
        // The first rule that matches decides: if it is not a UseLevel rule, a later one for the
        // same program is not looked at.
        const auto rule =
            std::find_if(rules.programs.begin(), rules.programs.end(), [&](const ProgramRule& r) {
                return !state.desk.foreground_program.empty() &&
                       rule_matches(r.program, state.desk.foreground_program);
            });
        if (rule != rules.programs.end() && rule->action == ProgramAction::UseLevel) {
            over.level = limited(rule->level);
        }
        if (decision.away) over.further = std::max(rules.idle.dim_by, 0.0f);
    }
    // Cleared first, so a check planned by an earlier call cannot outlive the conditions that
    // asked for it.
    state.idle_check_at_ms.reset();
    if (decision.idle_check_in_ms) {
        // Turns a delay into a point in time: at 5000 ms with a check due in 2000, it is set for
        // 7000.
        state.idle_check_at_ms = state.desk.now_ms + *decision.idle_check_in_ms;
    } else if (rules.idle.enabled && !decision.away && !decision.paused &&
               state.desk.display_kept_on && !state.desk.foreground_full_screen) {
        // Nothing says when a program lets the display go: looked at again after as long as
        // the desk takes to turn away.
        state.idle_check_at_ms =
            state.desk.now_ms + std::int64_t{std::max(rules.idle.after_minutes, 1)} * 60'000;
    }
    // The decision is moved away here, so everything that reads it has to come before. The result
    // reports a changed override only, not a changed status text.
    state.presence = std::move(decision);
    const bool changed = over != state.desk_override;
    state.desk_override = over;
    return changed;
}

std::string dimming_reason(const AppState& state) {
    // The user's own pause hides the status, though state.presence keeps it.
    if (state.paused) return {};
    return state.presence.status;
}

// Only an accepted Enter returns true. After a refusal the field stays open, and typed_refused
// stays set until the text is edited, Backspace is pressed or typing ends.
bool type_key(AppState& state, unsigned key, bool shift) {
    if (!state.typing) return false;
    constexpr unsigned backspace = 0x08, enter = 0x0D, escape = 0x1B;
    constexpr std::size_t longest = 64;
    if (key == escape) {
        state.typing.reset();
        state.typed.clear();
        state.typed_refused = false;
        return false;
    }
    if (key == enter) {
        if (!take_typed(state)) {
            state.typed_refused = true;
            return false;
        }
        state.typing.reset();
        state.typed.clear();
        state.typed_refused = false;
        return true;
    }
    if (key == backspace) {
        if (!state.typed.empty()) state.typed.pop_back();
        state.typed_refused = false;
        return false;
    }
    // A key that types nothing here, or one past 64 characters, is ignored and leaves the refusal
    // mark as it was.
    if (const auto c = typed_char(*state.typing, key, shift); c && state.typed.size() < longest) {
        state.typed += *c;
        state.typed_refused = false;
    }
    return false;
}

std::string field_text(const AppState& state, TypedField field) {
    // The underscore stands for the cursor and is never part of the typed value. With no field
    // being typed, the comparison is false for every field.
    if (state.typing == field) return state.typed + "_";
    const GeoLocation& place = state.settings.schedule.location;
    switch (field) {
        case TypedField::Latitude:
            return degrees_text(place.latitude);
        case TypedField::Longitude:
            return degrees_text(place.longitude);
        case TypedField::Program:
            return "Type a program's name…";
    }
    return {};
}
