#include "ui/view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "model/brightness_scale.h"
#include "ui/day_and_desk.h"
#include "ui/style.h"

namespace {

using gui::Align;
using gui::Box;
using gui::BoxStyle;
using gui::Element;
using gui::Length;
// Makes the controls: each one hands back a `Message`.
using On = gui::Handlers<Message>;

Element button(On& on, std::string label, bool primary, Message on_press, bool fill_width = false) {
    return on.button(
        std::move(label), primary ? gui::ButtonStyle::Primary : gui::ButtonStyle::Secondary,
        std::move(on_press), fill_width ? std::optional<Length>(Length::fill()) : std::nullopt);
}

// A slider is read by its name: its value label without the value, which changes.
template <typename Variant>
Element level_slider(On& on, float value, std::string name) {
    return gui::named(on.slider(value, [](float v) { return Message{Variant{v}}; }),
                      std::move(name));
}

// A DDC/CI brightness level: on the whole scale (-100..100, the monitor's minimum marked at 0)
// while the control continues below the minimum.
template <typename Variant>
Element scale_slider(On& on, float value, std::string name, bool whole_scale) {
    if (!whole_scale) return level_slider<Variant>(on, value, std::move(name));
    return gui::named(on.slider(
                          value, [](float v) { return Message{Variant{v}}; },
                          brightness_scale::BOTTOM, brightness_scale::MINIMUM),
                      std::move(name));
}

// One monitor's level control: on the whole scale (-100..100, its minimum marked at 0) while
// the DDC/CI control continues below the minimum.
Element level_control(On& on, float value, std::string name, const std::string& key,
                      bool whole_scale) {
    auto changed = [key](float v) { return Message{msg::MonitorLevelChanged{key, v}}; };
    if (whole_scale) {
        return gui::named(
            on.slider(value, changed, brightness_scale::BOTTOM, brightness_scale::MINIMUM),
            std::move(name));
    }
    return gui::named(on.slider(value, changed), std::move(name));
}

template <typename Variant>
Element toggle(On& on, bool checked, float box_size) {
    return on.checkbox(checked, box_size, [](bool v) { return Message{Variant{v}}; });
}

Element sized_text(std::string content, float size, std::optional<gui::Color> color = {}) {
    return gui::text(std::move(content), {.size = size, .color = color});
}

Element wrapped_text(std::string content) {
    return gui::text(std::move(content), {.wrap = true});
}

Element rounded_box(Element content) {
    return gui::container({.style = BoxStyle::Rounded}, std::move(content));
}

// "Manual" and "Auto" of one method: the selected one is primary.
template <typename Variant>
Element manual_auto_row(On& on, bool automatic) {
    auto option = [&on, automatic](const char* label, bool value) {
        return gui::as_choice(button(on, label, automatic == value, Variant{value}, true),
                              gui::Choice::Option, automatic == value);
    };
    return gui::row({}, {option("Manual", false), gui::gap(10), option("Auto", true)});
}

Element rescan_hint(On& on) {
    return gui::column({.align_x = Align::Center},
                       {sized_text("Not working? Try", style::hint_size, style::grey), gui::gap(5),
                        button(on, "🔄 Rescan DDC", false, msg::RescanDdc{})});
}

Element header(On& on, const AppState& s) {
    auto checkbox_row = [](Element box, const char* label) {
        return gui::row({.spacing = 8, .align_y = Align::Center},
                        {std::move(box), sized_text(label, style::small_size)});
    };
    return gui::row({.padding = 15, .align_y = Align::Center},
                    {gui::column({}, {checkbox_row(toggle<msg::MinimizeToTrayToggled>(
                                                       on, s.settings.minimize_to_tray, 16),
                                                   "Minimize to Tray"),
                                      gui::gap(8),
                                      checkbox_row(toggle<msg::StartWithWindowsToggled>(
                                                       on, s.settings.start_with_windows, 16),
                                                   "Start with Windows")}),
                     gui::spring(), button(on, "❌ Quit App", false, msg::Quit{})});
}

Element tab_bar(On& on, const AppState& s) {
    const bool overlay = s.settings.dim_mode == DimMode::Overlay;
    auto tab = [&on](const char* label, bool selected, DimMode mode) {
        return gui::as_choice(button(on, label, selected, msg::DimModeSelected{mode}, true),
                              gui::Choice::Tab, selected);
    };
    return gui::row({.padding = 10, .spacing = 5},
                    {tab("Overlay", overlay, DimMode::Overlay), gui::gap(10),
                     tab("DDC/CI", !overlay, DimMode::DdcCi)});
}

// A switch with its label, which names it.
template <typename Variant>
Element switch_row(On& on, bool checked, const char* label) {
    return gui::row({.spacing = 8, .align_y = Align::Center},
                    {toggle<Variant>(on, checked, 16), sized_text(label, style::small_size)});
}

// The level control of each monitor, by name, while levels are per monitor: the method's level
// (the overlay's opacity or the brightness), and in DDC/CI the contrast of a monitor that
// answers.
std::vector<Element> monitor_sliders(On& on, const AppState& s, bool ddc) {
    std::vector<Element> rows;
    for (const DisplayInfo& d : s.displays) {
        const MonitorLevel level = monitor_level(s.settings, d.key);
        const float value = ddc ? level.ddc_brightness : level.overlay_opacity;
        // Without DDC/CI and below the minimum off, the DDC/CI method cannot dim this display.
        if (ddc && !d.ddc() && !s.settings.below_minimum) continue;
        const std::string what = ddc ? " brightness" : " opacity";
        const bool whole_scale = ddc && s.settings.below_minimum;
        rows.push_back(gui::text(value_label(d.name + what + ": {}%", value,
                                             whole_scale ? brightness_scale::BOTTOM : 0.0f)));
        rows.push_back(level_control(on, value, d.name + what, d.key, whole_scale));
        if (ddc && d.ddc()) {
            rows.push_back(gui::text(value_label(d.name + " contrast: {}%", level.ddc_contrast)));
            rows.push_back(
                gui::named(on.slider(level.ddc_contrast,
                                     [key = d.key](float v) {
                                         return Message{msg::MonitorContrastChanged{key, v}};
                                     }),
                           d.name + " contrast"));
        }
    }
    return rows;
}

// "Same level on every monitor", shown where there is more than one monitor (or the levels are
// already per monitor).
bool shows_same_level_switch(const AppState& s) {
    return s.displays.size() > 1 || !s.settings.same_level;
}

Element overlay_page(On& on, const AppState& s) {
    std::vector<Element> panel;
    if (s.settings.auto_overlay) {
        panel = {sized_text("Auto Overlay Opacity", style::default_text_size),
                 gui::gap(10),
                 gui::text(value_label("On Dark Scene: {}%", s.settings.overlay_dark_level)),
                 level_slider<msg::OverlayDarkLevelChanged>(on, s.settings.overlay_dark_level,
                                                            "On Dark Scene"),
                 gui::text(value_label("On Bright Scene: {}%", s.settings.overlay_bright_level)),
                 level_slider<msg::OverlayBrightLevelChanged>(on, s.settings.overlay_bright_level,
                                                              "On Bright Scene")};
    } else if (!s.settings.same_level && !s.displays.empty()) {
        panel = {sized_text("Manual Overlay", style::default_text_size), gui::gap(10)};
        for (Element& row : monitor_sliders(on, s, false)) panel.push_back(std::move(row));
    } else {
        panel = {
            sized_text("Manual Overlay", style::default_text_size), gui::gap(10),
            gui::text(value_label("Opacity: {}%", s.settings.overlay_opacity)),
            level_slider<msg::OverlayOpacityChanged>(on, s.settings.overlay_opacity, "Opacity")};
    }
    std::vector<Element> content{
        manual_auto_row<msg::AutoOverlayChanged>(on, s.settings.auto_overlay), gui::gap(15)};
    if (shows_same_level_switch(s)) {
        content.push_back(switch_row<msg::SameLevelToggled>(on, s.settings.same_level,
                                                            "Same level on every monitor"));
        content.push_back(gui::gap(10));
    }
    content.push_back(rounded_box(gui::column({.padding = 15, .spacing = 5}, std::move(panel))));
    return gui::column({.padding = 20}, std::move(content));
}

Element ddc_warning_page(On& on) {
    return gui::container(
        {.width = Length::fill(),
         .height = Length::fill(),
         .align_x = Align::Center,
         .align_y = Align::Center},
        gui::column(
            {.padding = 20, .align_x = Align::Center},
            {sized_text("⚠️ DDC/CI WARNING ⚠️", style::heading_size, style::amber),
             gui::gap(15),
             wrapped_text("This mode writes directly to your monitor's internal memory (EEPROM). "
                          "Use this mode sparingly to preserve your monitor's memory lifespan."),
             gui::gap(25),
             gui::row({},
                      {button(on, "Back to Overlay", false, msg::DimModeSelected{DimMode::Overlay}),
                       gui::gap(10),
                       button(on, "I Understand", true, msg::DdcWarningAcknowledged{})})}));
}

Element ddc_searching_page(On& on) {
    return gui::column(
        {.padding = 20, .align_x = Align::Center},
        {gui::gap(30), sized_text("Looking for DDC/CI monitors…", style::heading_size, style::grey),
         gui::gap(10),
         wrapped_text("Your monitor's brightness and contrast appear here as soon as it answers."),
         gui::gap(25),
         button(on, "Switch to Overlay", false, msg::DimModeSelected{DimMode::Overlay})});
}

Element ddc_not_detected_page(On& on) {
    return gui::column(
        {.padding = 20, .align_x = Align::Center},
        {gui::gap(30), sized_text("❌ DDC/CI Not Detected", style::heading_size, style::light_red),
         gui::gap(10),
         wrapped_text("The monitor cable might be disconnected or encountering an error."),
         gui::gap(25),
         button(on, "Switch to Overlay", true, msg::DimModeSelected{DimMode::Overlay}),
         gui::gap(30),
         gui::container({.width = Length::fill(), .align_x = Align::Center}, rescan_hint(on))});
}

// The monitors found, each with the switch that leaves it out, and a word beside one that keeps
// refusing what is written to it.
Element monitor_list(On& on, const AppState& s) {
    std::vector<Element> rows{sized_text("Monitors", style::small_size, style::grey)};
    const std::vector<std::string>& excluded = s.settings.ddc_excluded_monitors;
    for (const MonitorReport& m : s.ddc_monitors) {
        const bool controlled =
            std::find(excluded.begin(), excluded.end(), m.key) == excluded.end();
        // The switch, then its monitor's name (which names the switch), then the word.
        std::vector<Element> row{
            on.checkbox(controlled, 16,
                        [key = m.key](bool v) {
                            return Message{msg::DdcMonitorToggled{key, v}};
                        }),
            sized_text(m.name.empty() ? "Monitor" : m.name, style::small_size)};
        if (controlled && !m.accepting) {
            row.push_back(sized_text(not_accepting_text, style::hint_size, style::amber));
        }
        rows.push_back(gui::row({.spacing = 8, .align_y = Align::Center}, std::move(row)));
    }
    return rounded_box(gui::column({.padding = 10, .spacing = 6}, std::move(rows)));
}

Element ddc_page(On& on, const AppState& s) {
    // Where the brightness levels' range begins.
    const float ddc_floor = s.settings.below_minimum ? brightness_scale::BOTTOM : 0.0f;
    std::vector<Element> panel;
    if (s.settings.auto_ddc) {
        panel = {
            sized_text("Auto DDC Control", style::default_text_size),
            gui::gap(10),
            gui::text(value_label("On Dark Scene: {}%", s.settings.ddc_dark_level, ddc_floor)),
            scale_slider<msg::DdcDarkLevelChanged>(on, s.settings.ddc_dark_level, "On Dark Scene",
                                                   s.settings.below_minimum),
            gui::text(value_label("On Bright Scene: {}%", s.settings.ddc_bright_level, ddc_floor)),
            scale_slider<msg::DdcBrightLevelChanged>(on, s.settings.ddc_bright_level,
                                                     "On Bright Scene", s.settings.below_minimum)};
    } else if (!s.settings.same_level && !s.displays.empty()) {
        panel = {sized_text("Manual DDC Control", style::default_text_size), gui::gap(10)};
        for (Element& row : monitor_sliders(on, s, true)) panel.push_back(std::move(row));
    } else {
        panel = {sized_text("Manual DDC Control", style::default_text_size),
                 gui::gap(10),
                 gui::text(value_label("Brightness: {}%", s.settings.ddc_brightness, ddc_floor)),
                 scale_slider<msg::DdcBrightnessChanged>(on, s.settings.ddc_brightness,
                                                         "Brightness", s.settings.below_minimum),
                 gui::text(value_label("Contrast: {}%", s.settings.ddc_contrast)),
                 level_slider<msg::DdcContrastChanged>(on, s.settings.ddc_contrast, "Contrast")};
    }
    std::vector<Element> content{manual_auto_row<msg::AutoDdcChanged>(on, s.settings.auto_ddc),
                                 gui::gap(15)};
    if (shows_same_level_switch(s)) {
        content.push_back(switch_row<msg::SameLevelToggled>(on, s.settings.same_level,
                                                            "Same level on every monitor"));
        content.push_back(gui::gap(8));
    }
    content.push_back(switch_row<msg::BelowMinimumToggled>(
        on, s.settings.below_minimum, "Continue below the minimum with the overlay"));
    content.push_back(gui::gap(10));
    content.push_back(rounded_box(gui::column({.padding = 15, .spacing = 5}, std::move(panel))));
    content.push_back(gui::gap(10));
    if (!s.ddc_monitors.empty()) content.push_back(monitor_list(on, s));
    content.push_back(gui::container(
        {.width = Length::fill(), .padding = 5, .align_x = Align::Center}, rescan_hint(on)));
    return gui::column({.padding = 20}, std::move(content));
}

Element page(On& on, const AppState& s) {
    switch (page_for(s)) {
        case Page::Overlay:
            return overlay_page(on, s);
        case Page::DdcWarning:
            return ddc_warning_page(on);
        case Page::DdcSearching:
            return ddc_searching_page(on);
        case Page::DdcNotDetected:
            return ddc_not_detected_page(on);
        case Page::Ddc:
            return ddc_page(on, s);
    }
    return overlay_page(on, s);
}

Element blue_light_section(On& on, const AppState& s) {
    return gui::container(
        {.padding = 10},
        rounded_box(gui::column(
            {.padding = 15, .spacing = 5},
            {gui::row({.spacing = 10, .align_y = Align::Center},
                      {toggle<msg::BlueLightToggled>(on, s.settings.blue_light_enabled, 18),
                       sized_text("Enable Blue Light Filter", style::blue_light_title_size,
                                  style::orange)}),
             gui::gap(5),
             gui::text(value_label("Warmth Intensity: {}%", s.settings.warmth_intensity)),
             level_slider<msg::WarmthIntensityChanged>(on, s.settings.warmth_intensity,
                                                       "Warmth Intensity")})));
}

// One action: its name with what became of its keys, then the button that records new keys
// (showing the keys) and the one that clears them.
Element shortcut_row(On& on, const AppState& s, ShortcutAction action) {
    const auto place = static_cast<std::size_t>(action);
    const std::optional<Shortcut>& keys = s.settings.shortcuts[place];
    const bool recording = s.recording == action;
    std::vector<Element> title{sized_text(action_label(action), style::small_size)};
    if (std::string words = shortcut_state_text(s, action); !words.empty() && keys && !recording) {
        title.push_back(sized_text(std::move(words), style::hint_size, style::amber));
    }
    const std::string shown = recording ? recording_text
                              : keys    ? shortcut_text(*keys)
                                        : no_shortcut_text;
    Element record = gui::named(
        button(on, shown, recording,
               msg::ShortcutRecording{recording ? std::nullopt : std::optional(action)}, true),
        std::string(action_label(action)) + " shortcut: " + shown);
    std::vector<Element> rows{
        gui::row({.spacing = 8, .align_y = Align::Center}, std::move(title)),
        gui::row({.spacing = 8, .align_y = Align::Center},
                 {std::move(record),
                  gui::named(button(on, "Clear", false, msg::ShortcutCleared{action}),
                             std::string("Clear ") + action_label(action) + " shortcut")})};
    if (recording) {
        const char* hint = !s.recording_refused   ? "Esc cancels"
                           : s.recording_reserved ? shortcut_reserved_hint
                                                  : shortcut_refused_text;
        rows.push_back(
            sized_text(hint, style::hint_size, s.recording_refused ? style::amber : style::grey));
    }
    return gui::column({.spacing = 4}, std::move(rows));
}

// While the dimming is paused (from a shortcut or the tray), the window says so: its sliders
// change levels that do not show until the dimming resumes.
Element paused_banner(On& on) {
    return gui::container(
        {.width = Length::fill(), .padding = {0, 20, 0, 20}},
        rounded_box(
            gui::row({.padding = 10, .spacing = 10, .align_y = Align::Center},
                     {sized_text(paused_text, style::small_size, style::amber), gui::spring(),
                      button(on, "Resume", true, msg::PauseToggled{false})})));
}

// While the settings cannot be saved, the window says so and why: what the user changes now
// holds for this run only, until the file can be written again.
Element settings_banner(const AppState& s) {
    return gui::container(
        {.width = Length::fill(), .padding = {0, 20, 0, 20}},
        gui::container(
            {.width = Length::fill(), .padding = 10, .style = BoxStyle::Rounded},
            gui::text(settings_unsaved_text(s.settings_problem),
                      {.size = style::small_size, .color = style::amber, .wrap = true})));
}

Element shortcuts_page(On& on, const AppState& s) {
    std::vector<Element> rows{
        sized_text("Keyboard Shortcuts", style::default_text_size),
        sized_text("They work in any program.", style::hint_size, style::grey), gui::gap(4)};
    for (auto action : {ShortcutAction::Darker, ShortcutAction::Brighter, ShortcutAction::Pause}) {
        rows.push_back(shortcut_row(on, s, action));
    }
    rows.push_back(gui::gap(4));
    rows.push_back(
        gui::row({}, {button(on, "Restore Defaults", false, msg::ShortcutsReset{}), gui::spring(),
                      button(on, "Done", true, msg::ShortcutsPageShown{false})}));
    return gui::column({.padding = 20},
                       {rounded_box(gui::column({.padding = 15, .spacing = 8}, std::move(rows)))});
}

// A value with a button each side that moves it: "−  22:00  +", named for the reader.
Element stepper(On& on, const std::string& name, const std::string& value, Message less,
                Message more) {
    return gui::row({.spacing = 8, .align_y = Align::Center},
                    {sized_text(name, style::small_size), gui::spring(),
                     gui::named(button(on, "−", false, std::move(less)), name + ": less"),
                     gui::named(sized_text(value, style::small_size), name + ": " + value),
                     gui::named(button(on, "+", false, std::move(more)), name + ": more")});
}

// A labelled switch of the schedule's page.
Element switch_row(On& on, bool checked, const char* label, std::function<Message(bool)> changed) {
    return gui::row(
        {.spacing = 8, .align_y = Align::Center},
        {on.checkbox(checked, 16, std::move(changed)), sized_text(label, style::small_size)});
}

// A slider of the schedule's page, with its label above it.
Element page_slider(On& on, const std::string& label, float value,
                    std::function<Message(float)> changed) {
    return gui::column({.spacing = 3}, {gui::text(value_label(label + ": {}%", value)),
                                        gui::named(on.slider(value, std::move(changed)), label)});
}

// A field typed by pressing its button: the button shows the value, or what is typed.
Element typed_field(On& on, const AppState& s, TypedField field, const std::string& name) {
    const bool typing = s.typing == field;
    const std::string shown = field_text(s, field);
    return gui::row(
        {.spacing = 8, .align_y = Align::Center},
        {sized_text(name, style::small_size), gui::spring(),
         gui::named(button(on, shown, typing,
                           msg::FieldTyping{typing ? std::nullopt : std::optional(field)}),
                    name + ": " + shown)});
}

Element typing_hint(const AppState& s) {
    const char* hint = !s.typed_refused                   ? typing_hint_text
                       : s.typing == TypedField::Program  ? typed_name_refused_text
                       : s.typing == TypedField::Latitude ? typed_latitude_refused_text
                                                          : typed_longitude_refused_text;
    return sized_text(hint, style::hint_size, s.typed_refused ? style::amber : style::grey);
}

// The message that changes the schedule by `change`.
template <typename Change>
Message schedule_edited(DaySchedule schedule, Change change) {
    change(schedule);
    return Message{msg::ScheduleEdited{std::move(schedule)}};
}

// The day and night levels: one pair for every monitor, or while levels are per monitor a pair
// for each, by its name.
void day_night_levels(On& on, const AppState& s, std::vector<Element>& rows) {
    const DaySchedule& d = s.settings.schedule;
    if (s.settings.same_level || s.displays.empty()) {
        rows.push_back(page_slider(on, "Day level", d.day_level, [d](float v) {
            return schedule_edited(d, [v](DaySchedule& c) { c.day_level = v; });
        }));
        rows.push_back(page_slider(on, "Night level", d.night_level, [d](float v) {
            return schedule_edited(d, [v](DaySchedule& c) { c.night_level = v; });
        }));
        return;
    }
    for (const DisplayInfo& display : s.displays) {
        const MonitorDayLevels own = monitor_day_levels(d, display.key);
        for (const bool night : {false, true}) {
            rows.push_back(
                page_slider(on, display.name + (night ? " night level" : " day level"),
                            night ? own.night_level : own.day_level, [d, own, night](float v) {
                                return schedule_edited(d, [own, night, v](DaySchedule& c) {
                                    MonitorDayLevels changed = own;
                                    (night ? changed.night_level : changed.day_level) = v;
                                    set_monitor_day_levels(c, std::move(changed));
                                });
                            }));
        }
    }
}

Element day_night_section(On& on, const AppState& s) {
    const DaySchedule& d = s.settings.schedule;
    auto edited = [&d](auto change) { return schedule_edited(d, change); };
    std::vector<Element> rows{sized_text("Day and Night", style::default_text_size),
                              switch_row(on, d.enabled, "Follow the time of day", [d](bool v) {
                                  return schedule_edited(d, [v](DaySchedule& c) { c.enabled = v; });
                              })};
    if (std::string status = schedule_status(s.schedule_state); !status.empty()) {
        rows.push_back(sized_text(std::move(status), style::hint_size, style::grey));
    }
    const bool sun = d.bounds == NightBounds::Sun;
    auto bounds_option = [&](const char* label, NightBounds bounds) {
        const bool selected = d.bounds == bounds;
        return gui::as_choice(button(on, label, selected,
                                     edited([bounds](DaySchedule& c) { c.bounds = bounds; }), true),
                              gui::Choice::Option, selected);
    };
    rows.push_back(
        gui::row({}, {bounds_option("Fixed times", NightBounds::FixedTimes), gui::gap(10),
                      bounds_option("Sunset to sunrise", NightBounds::Sun)}));
    if (!sun) {
        for (const bool begins : {true, false}) {
            const int minute = begins ? d.night_begins_minute : d.night_ends_minute;
            auto moved = [&](int by) {
                return edited([begins, by](DaySchedule& c) {
                    (begins ? c.night_begins_minute : c.night_ends_minute) += by;
                });
            };
            rows.push_back(stepper(on, begins ? "Night begins" : "Night ends", clock_text(minute),
                                   moved(-15), moved(15)));
        }
    } else {
        const auto cities = built_in_cities();
        std::optional<std::size_t> city;
        for (std::size_t i = 0; i < cities.size(); ++i) {
            if (cities[i].location == d.location) city = i;
        }
        auto pick = [&](bool next) {
            const std::size_t count = cities.size();
            const std::size_t i =
                !city ? (next ? 0 : count - 1) : (*city + (next ? 1 : count - 1)) % count;
            const GeoLocation place = cities[i].location;
            return edited([place](DaySchedule& c) { c.location = place; });
        };
        rows.push_back(stepper(on, "City", city ? std::string(cities[*city].name) : "Your place",
                               pick(false), pick(true)));
        rows.push_back(typed_field(on, s, TypedField::Latitude, "Latitude"));
        rows.push_back(typed_field(on, s, TypedField::Longitude, "Longitude"));
        if (s.typing == TypedField::Latitude || s.typing == TypedField::Longitude) {
            rows.push_back(typing_hint(s));
        }
    }
    const int transition = d.transition_minutes;
    const int step = transition > 10 ? 5 : 1;
    rows.push_back(stepper(on, "Transition", std::to_string(transition) + " min",
                           edited([step](DaySchedule& c) {
                               c.transition_minutes = std::max(1, c.transition_minutes - step);
                           }),
                           edited([](DaySchedule& c) {
                               c.transition_minutes += c.transition_minutes >= 10 ? 5 : 1;
                           })));
    day_night_levels(on, s, rows);
    rows.push_back(page_slider(on, "Day warmth", d.day_warmth, [d](float v) {
        return schedule_edited(d, [v](DaySchedule& c) { c.day_warmth = v; });
    }));
    rows.push_back(page_slider(on, "Night warmth", d.night_warmth, [d](float v) {
        return schedule_edited(d, [v](DaySchedule& c) { c.night_warmth = v; });
    }));
    return rounded_box(gui::column({.padding = 15, .spacing = 8}, std::move(rows)));
}

// The message that changes the rules of the desk and the programs in front by `change`.
template <typename Change>
Message presence_edited(PresenceRules rules, Change change) {
    change(rules);
    return Message{msg::PresenceEdited{std::move(rules)}};
}

Element desk_section(On& on, const AppState& s) {
    const PresenceRules& r = s.settings.presence;
    auto edited = [&r](auto change) { return presence_edited(r, change); };
    std::vector<Element> rows{
        sized_text("Away from the Desk", style::default_text_size),
        switch_row(on, r.idle.enabled, "Dim further when nobody is there",
                   [r](bool v) {
                       return presence_edited(r, [v](PresenceRules& c) { c.idle.enabled = v; });
                   }),
        stepper(on, "After", std::to_string(r.idle.after_minutes) + " min without input",
                edited([](PresenceRules& c) {
                    c.idle.after_minutes = std::max(1, c.idle.after_minutes - 1);
                }),
                edited([](PresenceRules& c) { ++c.idle.after_minutes; })),
        page_slider(on, "Darker by", r.idle.dim_by, [r](float v) {
            return presence_edited(r, [v](PresenceRules& c) { c.idle.dim_by = v; });
        })};
    return rounded_box(gui::column({.padding = 15, .spacing = 8}, std::move(rows)));
}

Element programs_section(On& on, const AppState& s) {
    const PresenceRules& r = s.settings.presence;
    auto edited = [&r](auto change) { return presence_edited(r, change); };
    std::vector<Element> rows{
        sized_text("Programs in Front", style::default_text_size),
        switch_row(on, r.pause_when_full_screen, "Pause for any full-screen program", [r](bool v) {
            return presence_edited(r, [v](PresenceRules& c) { c.pause_when_full_screen = v; });
        })};
    for (std::size_t i = 0; i < r.programs.size(); ++i) {
        const ProgramRule& rule = r.programs[i];
        const bool pause = rule.action == ProgramAction::Pause;
        auto action_option = [&](const char* label, ProgramAction action) {
            const bool selected = rule.action == action;
            return gui::as_choice(
                gui::named(button(on, label, selected, edited([i, action](PresenceRules& c) {
                                      c.programs[i].action = action;
                                  })),
                           rule.program + ": " + label),
                gui::Choice::Option, selected);
        };
        rows.push_back(gui::row({.spacing = 6, .align_y = Align::Center},
                                {sized_text(rule.program, style::small_size), gui::spring(),
                                 action_option("Pause", ProgramAction::Pause),
                                 action_option("Level", ProgramAction::UseLevel),
                                 gui::named(button(on, "✕", false, edited([i](PresenceRules& c) {
                                                       c.programs.erase(
                                                           c.programs.begin() +
                                                           static_cast<std::ptrdiff_t>(i));
                                                   })),
                                            "Remove " + rule.program)}));
        if (!pause) {
            rows.push_back(
                page_slider(on, "Level for " + rule.program, rule.level, [r, i](float v) {
                    return presence_edited(r,
                                           [i, v](PresenceRules& c) { c.programs[i].level = v; });
                }));
        }
    }
    const bool known = std::any_of(r.programs.begin(), r.programs.end(), [&](const ProgramRule& p) {
        return rule_matches(p.program, s.other_program);
    });
    if (!s.other_program.empty() && !known) {
        rows.push_back(button(on, "+ Add " + s.other_program, false,
                              edited([name = s.other_program](PresenceRules& c) {
                                  c.programs.push_back({name, ProgramAction::Pause, 0.0f});
                              }),
                              true));
    }
    const bool typing = s.typing == TypedField::Program;
    rows.push_back(gui::named(
        button(on, field_text(s, TypedField::Program), typing,
               msg::FieldTyping{typing ? std::nullopt : std::optional(TypedField::Program)}, true),
        "Add a program by name: " + (typing ? s.typed : std::string())));
    if (typing) rows.push_back(typing_hint(s));
    return rounded_box(gui::column({.padding = 15, .spacing = 8}, std::move(rows)));
}

Element schedule_page(On& on, const AppState& s) {
    return gui::column(
        {.padding = 20, .spacing = 10},
        {day_night_section(on, s), desk_section(on, s), programs_section(on, s),
         gui::row({}, {gui::spring(), button(on, "Done", true, msg::SchedulePageShown{false})})});
}

// Why the level is what it is, under the tabs: "Night until 07:12", "Paused for game.exe".
Element reason_line(const AppState& s) {
    return gui::container({.width = Length::fill(), .padding = {0, 20, 0, 20}},
                          gui::named(sized_text(dimming_reason(s), style::small_size, style::grey),
                                     "Status: " + dimming_reason(s)));
}

Element footer(On& on, const AppState& s) {
    // The tooltip's bubble sits inside a transparent margin of 5, so it shows 5 pixels above
    // the button.
    Element tip = gui::container(
        {.padding = 5},
        gui::container({.padding = 10, .style = BoxStyle::Rounded},
                       sized_text("Support me through Ko-fi", style::small_size, style::white)));
    return gui::row(
        {.padding = 10},
        {button(on, "Shortcuts", s.shortcuts_shown, msg::ShortcutsPageShown{!s.shortcuts_shown}),
         gui::gap(8),
         button(on, "Schedule", s.schedule_shown, msg::SchedulePageShown{!s.schedule_shown}),
         gui::spring(),
         gui::with_tooltip(button(on, "Donate", true, msg::Donate{}), std::move(tip))});
}

}  // namespace

const char* action_label(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::Darker:
            return "Darker";
        case ShortcutAction::Brighter:
            return "Brighter";
        case ShortcutAction::Pause:
            return "Pause / resume";
    }
    return "";
}

Page page_for(const AppState& s) {
    if (s.settings.dim_mode == DimMode::Overlay) return Page::Overlay;
    if (!s.settings.ddc_warning_acknowledged) return Page::DdcWarning;
    if (!s.ddc_available) return Page::DdcSearching;
    return *s.ddc_available ? Page::Ddc : Page::DdcNotDetected;
}

std::string value_label(std::string_view label_template, float value, float minimum) {
    long long whole = static_cast<long long>(minimum);
    if (value > minimum) {  // below the range and NaN show as its minimum
        const double truncated = std::trunc(static_cast<double>(value));
        whole =
            truncated >= 9.0e18 ? 9'000'000'000'000'000'000LL : static_cast<long long>(truncated);
    }
    std::string out(label_template);
    const std::size_t at = out.find("{}");
    if (at != std::string::npos) out.replace(at, 2, std::to_string(whole));
    return out;
}

std::string settings_unsaved_text(std::string_view problem) {
    std::string text = "Settings cannot be saved: ";
    text += problem;
    return text;
}

std::string shortcut_state_text(const AppState& state, ShortcutAction action) {
    switch (state.shortcut_states[static_cast<std::size_t>(action)]) {
        case ShortcutState::Taken:
            return shortcut_taken_text;
        case ShortcutState::Refused:
            return shortcut_unavailable_text;
        case ShortcutState::Reserved:
            return shortcut_reserved_text;
        case ShortcutState::Duplicate:
            if (const auto holder = shortcut_holder(state.settings.shortcuts, action)) {
                return std::string(shortcut_used_by_text) + action_label(*holder);
            }
            return {};
        case ShortcutState::None:
        case ShortcutState::Held:
            break;
    }
    return {};
}

gui::View<Message> view(const AppState& s) {
    On on;
    std::vector<Element> parts{header(on, s)};
    if (s.shortcuts_shown) {
        if (!s.settings_problem.empty()) parts.push_back(settings_banner(s));
        parts.push_back(shortcuts_page(on, s));
    } else if (s.schedule_shown) {
        if (!s.settings_problem.empty()) parts.push_back(settings_banner(s));
        parts.push_back(schedule_page(on, s));
    } else {
        parts.push_back(tab_bar(on, s));
        if (!s.settings_problem.empty()) parts.push_back(settings_banner(s));
        if (s.paused) parts.push_back(paused_banner(on));
        if (!dimming_reason(s).empty()) parts.push_back(reason_line(s));
        parts.push_back(page(on, s));
    }
    parts.push_back(blue_light_section(on, s));
    parts.push_back(footer(on, s));
    Element root =
        gui::column({.width = Length::fill(), .height = Length::fill()}, std::move(parts));
    return {std::move(root), std::move(on)};
}
