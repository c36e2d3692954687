// The schedule and the desk in the window's state, on a fake wall clock and a fake desk: what
// the sliders, the snapshot and the status show after each message.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/from_anywhere.h"
#include "gui/simulator.h"
#include "model/settings_file.h"
#include "support/fixed_width_font.h"
#include "ui/app_state.h"
#include "ui/day_and_desk.h"
#include "ui/style.h"
#include "ui/view.h"

namespace {

WallClock at(int day, int hour, int minute) {
    return {{2026, 3, day}, hour * 3600 + minute * 60, 60};
}

// A window's state on a clock the test sets, with a night from 22:00 to 07:00 (30 minutes
// of transition), 60 % darker and 40 % warm at night, nothing by day.
struct Scheduled {
    SettingsReceiver receiver;
    AppState state;
    WallClock now = at(10, 12, 0);

    Scheduled() {
        auto [tx, rx] = make_channel<SharedSettings>();
        receiver = std::move(rx);
        Settings s;
        s.overlay_opacity = 5;
        s.schedule = {.enabled = true,
                      .day_level = 0,
                      .night_level = 60,
                      .day_warmth = 0,
                      .night_warmth = 40};
        state = make_initial_state(tx, true, s);
        state.wall_clock = [this] { return now; };
    }
    Effects tick(WallClock when) {
        now = when;
        return update(state, msg::ClockChanged{});
    }
};

}  // namespace

TEST(DayAndNight, TheSlidersFollowTheClockAndTheStatusSaysUntilWhen) {
    Scheduled f;
    Effects e = f.tick(at(10, 12, 0));
    EXPECT_EQ(f.state.settings.overlay_opacity, 0.0f);
    EXPECT_FALSE(f.state.settings.blue_light_enabled);
    EXPECT_TRUE(e.send);  // 5 % became the day's 0 %
    EXPECT_EQ(dimming_reason(f.state), "Day until 22:00");

    e = f.tick(at(10, 22, 15));  // half way into the night
    EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, 30.0f);
    EXPECT_TRUE(f.state.settings.blue_light_enabled);
    EXPECT_FLOAT_EQ(f.state.settings.warmth_intensity, 20.0f);
    EXPECT_TRUE(e.send);
    EXPECT_FLOAT_EQ(e.snapshot.overlay_opacity, 30.0f);

    (void)f.tick(at(11, 3, 0));
    EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, 60.0f);
    EXPECT_EQ(dimming_reason(f.state), "Night until 07:00");
    // Asked again when the night ends, not before.
    EXPECT_EQ(f.state.schedule_state.ask_again_in_seconds, 4 * 3600);

    // Back from a sleep of a day and a half: the level of now at once.
    (void)f.tick(at(12, 15, 0));
    EXPECT_EQ(f.state.settings.overlay_opacity, 0.0f);
    EXPECT_FALSE(f.state.settings.blue_light_enabled);

    // Nothing changes between two looks: nothing is sent.
    EXPECT_FALSE(f.tick(at(12, 15, 1)).send);
}

TEST(DayAndNight, TheMonitorsBrightnessFollowsInDdcAndAutoKeepsItsLevels) {
    Scheduled f;
    f.state.settings.dim_mode = DimMode::DdcCi;
    f.state.settings.ddc_warning_acknowledged = true;
    (void)f.tick(at(11, 3, 0));
    EXPECT_FLOAT_EQ(f.state.settings.ddc_brightness, 40.0f);

    f.state.settings.auto_ddc = true;
    const Settings before = f.state.settings;
    (void)f.tick(at(11, 12, 0));
    EXPECT_EQ(f.state.settings.ddc_dark_level, before.ddc_dark_level);
    EXPECT_EQ(f.state.settings.ddc_brightness, before.ddc_brightness);
    EXPECT_FALSE(f.state.settings.blue_light_enabled);  // the warmth still follows the day
}

// Every way of setting the level by hand holds it until the next transition begins, which
// then starts from it; the warmth set by hand holds the same way, beside the schedule's level.
TEST(DayAndNight, AChangeByHandHoldsUntilTheNextTransition) {
    struct Case {
        const char* name;
        Message message;
        float level;  // what it leaves
    };
    const Case cases[] = {
        {"the slider", msg::OverlayOpacityChanged{20}, 20},
        {"a shortcut", msg::DimmingStepped{false}, 55},
        {"the tray's quick level", msg::QuickLevelChosen{25}, 25},
        {"the command line", msg::CommandReceived{{"--set", "10"}, {}, {}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduled f;
        (void)f.tick(at(10, 23, 0));
        ASSERT_FLOAT_EQ(f.state.settings.overlay_opacity, 60.0f);
        (void)update(f.state, c.message);
        EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, c.level);

        for (const WallClock later : {at(11, 1, 0), at(11, 6, 59)}) {
            (void)f.tick(later);
            EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, c.level);
        }
        EXPECT_EQ(dimming_reason(f.state), "Set by hand until 07:00");
        (void)f.tick(at(11, 7, 15));  // half way from the hand's level to the day's
        EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, c.level / 2);
        (void)f.tick(at(11, 9, 0));
        EXPECT_EQ(f.state.settings.overlay_opacity, 0.0f);
        EXPECT_EQ(f.state.settings.hand_change, std::nullopt);
    }

    Scheduled f;
    (void)f.tick(at(10, 23, 0));
    (void)update(f.state, msg::WarmthIntensityChanged{10});
    (void)f.tick(at(11, 2, 0));
    EXPECT_FLOAT_EQ(f.state.settings.warmth_intensity, 10.0f);
    EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, 60.0f);
    // The schedule's own changes, and its page, are no change by hand.
    DaySchedule brighter = f.state.settings.schedule;
    brighter.night_level = 50;
    (void)update(f.state, msg::ScheduleEdited{brighter});
    EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, 50.0f);
    EXPECT_FLOAT_EQ(f.state.settings.warmth_intensity, 40.0f);
}

// The level set by hand at 23:00 is saved with the settings; the program started again from
// the file finds it still in force until the night ends, then the schedule's, and the file
// loses it. Read late (another program held the file at start), it counts just the same.
TEST(DayAndNight, AChangeByHandHoldsAcrossARestart) {
    Scheduled before;
    (void)before.tick(at(10, 23, 0));
    const Effects set = update(before.state, msg::OverlayOpacityChanged{20});
    ASSERT_TRUE(set.send);
    ASSERT_TRUE(set.snapshot.hand_change);  // what the engine saves
    const std::string file = format_settings(set.snapshot);

    struct Case {
        const char* name;
        WallClock started_at;
        float level;
        bool kept;  // the change by hand is still in the settings to save
    };
    const Case cases[] = {
        {"ten minutes later", at(10, 23, 10), 20, true},
        {"before the night ends", at(11, 6, 59), 20, true},
        {"during the morning's transition, from the level set by hand", at(11, 7, 15), 10, true},
        {"the next day", at(11, 12, 0), 0, false},
        {"the next night", at(11, 23, 10), 60, false},
        {"the clock set back before it was made", at(10, 22, 50), 60, false},
    };
    for (const bool late : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (late ? ", read late" : ""));
            Scheduled f;
            const Settings read = parse_settings(file).settings;
            f.state = make_initial_state(f.state.settings_sender, true, late ? Settings{} : read);
            f.state.settings_file_unread = late;
            f.state.wall_clock = [&f] { return f.now; };
            Effects e = f.tick(c.started_at);
            if (late) e = update(f.state, msg::LateSettingsFileRead{read});
            EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, c.level);
            EXPECT_EQ(f.state.schedule_state.hand_change_holds, c.kept && c.level == 20);
            EXPECT_EQ(f.state.settings.hand_change.has_value(), c.kept);
            if (!c.kept) {
                // Sent on to be saved without it: the file's line is emptied.
                EXPECT_TRUE(e.send);
                EXPECT_EQ(e.snapshot.hand_change, std::nullopt);
            }
        }
    }
}

TEST(DayAndNight, OffTheScheduleLeavesEverythingAsItIs) {
    Scheduled f;
    f.state.settings.schedule.enabled = false;
    f.state.settings.overlay_opacity = 33;
    EXPECT_FALSE(f.tick(at(11, 3, 0)).send);
    EXPECT_EQ(f.state.settings.overlay_opacity, 33.0f);
    EXPECT_EQ(dimming_reason(f.state), "");
}

namespace {

// Two monitors each at its own level: Alpha 40 % darker at night, Beta on the shared pair
// (60 %).
Scheduled per_monitor(DimMode mode) {
    Scheduled f;
    Settings& s = f.state.settings;
    s.same_level = false;
    s.dim_mode = mode;
    s.ddc_warning_acknowledged = true;
    set_monitor_day_levels(s.schedule, {"edid:A", 0, 40});
    f.state.displays = {{1, "Alpha", {}, "edid:A", {0, 0, 1280, 800}, true},
                        {2, "Beta", {}, "path:B", {1280, 0, 2304, 768}, false}};
    return f;
}

// How much darker a monitor is, in the method in use.
float darker(const Scheduled& f, const std::string& key) {
    const MonitorLevel level = monitor_level(f.state.settings, key);
    return f.state.settings.dim_mode == DimMode::Overlay ? level.overlay_opacity
                                                         : 100.0f - level.ddc_brightness;
}

}  // namespace

// Levels per monitor: each monitor follows its own day and night levels (a monitor without
// them the shared ones), in either method; one monitor set by hand holds until the next
// transition, which starts from it, while the other keeps following the clock.
TEST(DayAndNight, EachMonitorFollowsItsOwnPairAndAChangeByHandHoldsForThatMonitor) {
    struct Case {
        const char* name;
        DimMode mode;
        Message message;  // Beta set by hand to 20 % darker
    };
    const Case cases[] = {
        {"the overlay's slider", DimMode::Overlay, msg::MonitorLevelChanged{"path:B", 20}},
        {"the monitor's brightness", DimMode::DdcCi, msg::MonitorLevelChanged{"path:B", 80}},
        {"a shortcut over it, eight steps brighter", DimMode::Overlay,
         msg::DimmingStepped{false, 8, std::nullopt, ScreenPoint{1500, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduled f = per_monitor(c.mode);
        (void)f.tick(at(10, 22, 15));  // half way into the night
        EXPECT_FLOAT_EQ(darker(f, "edid:A"), 20.0f);
        EXPECT_FLOAT_EQ(darker(f, "path:B"), 30.0f);
        Effects e = f.tick(at(10, 23, 0));
        EXPECT_FLOAT_EQ(darker(f, "edid:A"), 40.0f);
        EXPECT_FLOAT_EQ(darker(f, "path:B"), 60.0f);
        EXPECT_EQ(e.snapshot.monitor_levels, f.state.settings.monitor_levels);

        (void)update(f.state, c.message);
        ASSERT_FLOAT_EQ(darker(f, "path:B"), 20.0f);
        for (const WallClock later : {at(11, 1, 0), at(11, 6, 59)}) {
            (void)f.tick(later);
            EXPECT_FLOAT_EQ(darker(f, "path:B"), 20.0f);
            EXPECT_FLOAT_EQ(darker(f, "edid:A"), 40.0f);
        }
        EXPECT_EQ(dimming_reason(f.state), "Set by hand until 07:00");
        (void)f.tick(at(11, 7, 15));  // Beta half way from its 20 %, Alpha from its 40 %
        EXPECT_FLOAT_EQ(darker(f, "path:B"), 10.0f);
        EXPECT_FLOAT_EQ(darker(f, "edid:A"), 20.0f);
        (void)f.tick(at(11, 9, 0));
        EXPECT_FLOAT_EQ(darker(f, "path:B"), 0.0f);
        EXPECT_FLOAT_EQ(darker(f, "edid:A"), 0.0f);
        EXPECT_EQ(f.state.settings.hand_change, std::nullopt);
    }

    // Every monitor sharing one level: the shared pair alone, whatever a monitor's own says.
    Scheduled f = per_monitor(DimMode::Overlay);
    f.state.settings.same_level = true;
    (void)f.tick(at(11, 3, 0));
    EXPECT_FLOAT_EQ(f.state.settings.overlay_opacity, 60.0f);
    EXPECT_TRUE(f.state.settings.monitor_levels.empty());
}

namespace {

DeskOverride over(bool paused, std::optional<float> level = {}, float further = 0) {
    DeskOverride o;
    o.paused = paused;
    o.level = level;
    o.further = further;
    return o;
}

struct AtTheDesk {
    SettingsReceiver receiver;
    AppState state;
    AtTheDesk() {
        auto [tx, rx] = make_channel<SharedSettings>();
        receiver = std::move(rx);
        Settings s;
        s.overlay_opacity = 40;
        s.presence.idle = {true, 10, 20};
        s.presence.programs = {{"game.exe", ProgramAction::Pause, 0},
                               {"editor.exe", ProgramAction::UseLevel, 15}};
        state = make_initial_state(tx, true, s);
    }
    Effects desk(std::string program, std::int64_t idle_ms, bool full_screen = false,
                 bool kept_on = false) {
        DeskState d;
        d.now_ms = 1'000'000;
        d.last_input_ms = d.now_ms - idle_ms;
        d.foreground_program = std::move(program);
        d.foreground_full_screen = full_screen;
        d.display_kept_on = kept_on;
        return update(state, msg::DeskChanged{d, {}});
    }
};

}  // namespace

// What the program in front and the desk put over the settings goes in the snapshot (applied
// at once), leaves the settings (and so the file and the sliders) alone, and goes when they
// end.
TEST(TheDesk, TheProgramInFrontAndTheIdleTimePutTheirLevelOverTheSettings) {
    struct Case {
        const char* name;
        std::string program;
        std::int64_t idle_ms;
        bool full_screen;
        bool kept_on;
        DeskOverride expected;
        const char* reason;
        std::optional<std::int64_t> idle_check_at;
    };
    const std::int64_t minute = 60'000;
    const Case cases[] = {
        {"a rule pauses",
         "C:\\Games\\GAME.EXE",
         0,
         false,
         false,
         over(true),
         "Paused for GAME.EXE",
         {}},
        {"a rule's level", "D:\\editor.exe", minute, false, false, over(false, 15.0f),
         "Level 15 % for editor.exe", 1'000'000 + 9 * minute},
        {"another program", "notes.exe", 2 * minute, false, false, {}, "", 1'000'000 + 8 * minute},
        {"away",
         "notes.exe",
         10 * minute,
         false,
         false,
         over(false, {}, 20.0f),
         "Dimmed while away",
         {}},
        {"away with a rule's level",
         "editor.exe",
         11 * minute,
         false,
         false,
         over(false, 15.0f, 20.0f),
         "Dimmed while away",
         {}},
        {"not away over a full-screen program", "film.exe", 30 * minute, true, false, {}, "", {}},
        {"not away while the display is kept on: looked at again later",
         "film.exe",
         30 * minute,
         false,
         true,
         {},
         "",
         1'000'000 + 10 * minute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtTheDesk f;
        const Settings before = f.state.settings;
        const Effects e = f.desk(c.program, c.idle_ms, c.full_screen, c.kept_on);
        EXPECT_EQ(f.state.desk_override, c.expected);
        EXPECT_EQ(dimming_reason(f.state), c.reason);
        EXPECT_EQ(f.state.idle_check_at_ms, c.idle_check_at);
        EXPECT_EQ(f.state.settings, before);
        if (c.expected != DeskOverride{}) {
            EXPECT_TRUE(e.send);
            EXPECT_TRUE(e.snapshot.force_apply);
            EXPECT_EQ(e.snapshot.desk, c.expected);
            // Leaving gives back what was there.
            const Effects back = f.desk("notes.exe", 0);
            EXPECT_TRUE(back.send);
            EXPECT_EQ(back.snapshot.desk, DeskOverride{});
            EXPECT_EQ(static_cast<const Settings&>(back.snapshot), before);
        }
    }

    AtTheDesk f;
    f.state.settings.presence.pause_when_full_screen = true;
    (void)f.desk("film.exe", 0, true);
    EXPECT_TRUE(f.state.desk_override.paused);
    EXPECT_EQ(dimming_reason(f.state), "Paused for film.exe");
    // The tray says the dimming in force and why.
    const TrayStatus tray = tray_status(f.state);
    EXPECT_EQ(tray.tooltip, "Tenebryx \u2014 Paused\nPaused for film.exe");
    EXPECT_EQ(tray.level, "Paused");
}

// What the screen shows for a snapshot with the desk's word over its settings.
TEST(TheDesk, WhatTheScreenShowsUnderTheDesksWord) {
    struct Case {
        const char* name;
        std::function<void(SharedSettings&)> given;
        std::function<void(Settings&)> shown;  // from the same settings
    };
    const Case cases[] = {
        {"paused", [](SharedSettings& s) { s.desk.paused = true; },
         [](Settings& s) { s = shown_settings(s, true); }},
        {"paused by the user", [](SharedSettings& s) { s.paused = true; },
         [](Settings& s) { s = shown_settings(s, true); }},
        {"a level leaves Auto",
         [](SharedSettings& s) { s.auto_overlay = true, s.desk.level = 70.0f; },
         [](Settings& s) { s.auto_overlay = false, s.overlay_opacity = 70; }},
        {"a level in DDC/CI is brightness",
         [](SharedSettings& s) { s.dim_mode = DimMode::DdcCi, s.desk.level = 70.0f; },
         [](Settings& s) { s.dim_mode = DimMode::DdcCi, s.ddc_brightness = 30; }},
        {"further by hand", [](SharedSettings& s) { s.overlay_opacity = 90, s.desk.further = 20; },
         [](Settings& s) {
             s.overlay_opacity = 100, s.overlay_dark_level = 20, s.overlay_bright_level = 60,
             s.ddc_dark_level = 60, s.ddc_bright_level = 0, s.ddc_brightness = 280;
         }},
        {"further in Auto moves both levels",
         [](SharedSettings& s) { s.auto_overlay = true, s.desk.further = 10; },
         [](Settings& s) {
             s.auto_overlay = true, s.overlay_opacity = 10, s.overlay_dark_level = 10,
             s.overlay_bright_level = 50, s.ddc_dark_level = 70, s.ddc_bright_level = 10,
             s.ddc_brightness = 290;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedSettings given;
        given.ddc_brightness = 300;  // a monitor with a scale beyond 100
        c.given(given);
        Settings expected = given;
        c.shown(expected);
        EXPECT_EQ(shown_settings(given), expected);
    }
}

// A field typed on the page: characters in, Backspace out, Enter takes a good value, a bad one
// stays to be mended, Esc drops it.
TEST(TypedFields, LatitudeLongitudeAndAProgramsName) {
    AppState s;
    const auto type = [&s](std::initializer_list<unsigned> keys, bool shift = false) {
        for (unsigned key : keys) (void)update(s, msg::FieldKeyPressed{key, shift});
    };
    constexpr unsigned minus = 0xBD, period = 0xBE, enter = 0x0D, escape = 0x1B, backspace = 0x08;
    (void)update(s, msg::FieldTyping{TypedField::Latitude});
    type({minus, '3', '3', period, '9', '2', '4', '9', '9', backspace});
    EXPECT_EQ(field_text(s, TypedField::Latitude), "-33.9249_");
    type({'A'});  // letters type nothing into a number
    type({enter});
    EXPECT_DOUBLE_EQ(s.settings.schedule.location.latitude, -33.9249);
    EXPECT_EQ(s.typing, std::nullopt);
    EXPECT_EQ(field_text(s, TypedField::Latitude), "-33.9249");

    (void)update(s, msg::FieldTyping{TypedField::Longitude});
    type({'1', '8', '1', enter});
    EXPECT_TRUE(s.typed_refused);
    EXPECT_EQ(s.typing, TypedField::Longitude);
    type({backspace, enter});
    EXPECT_DOUBLE_EQ(s.settings.schedule.location.longitude, 18.0);
    (void)update(s, msg::FieldTyping{TypedField::Longitude});
    type({'5', escape});
    EXPECT_DOUBLE_EQ(s.settings.schedule.location.longitude, 18.0);

    (void)update(s, msg::FieldTyping{TypedField::Program});
    type({'G', 'A', 'M', 'E'});
    type({minus}, true);
    type({'2', period, 'E', 'X', 'E', enter});
    ASSERT_EQ(s.settings.presence.programs.size(), 1u);
    EXPECT_EQ(s.settings.presence.programs[0],
              (ProgramRule{"game_2.exe", ProgramAction::Pause, 0}));
    (void)update(s, msg::FieldTyping{TypedField::Program});
    type({'G', 'a' - 'a' + 'A', 'M', 'E'});
    type({minus}, true);
    type({'2', period, 'E', 'X', 'E', enter});  // the same program again: one rule
    EXPECT_EQ(s.settings.presence.programs.size(), 1u);
    (void)update(s, msg::FieldTyping{TypedField::Program});
    type({enter});  // nothing typed: nothing to add
    EXPECT_TRUE(s.typed_refused);
}

namespace {

// Presses the control a screen reader reads by this name (the steppers' buttons are "−" and
// "+" to the eye), where it is drawn.
void press_named(gui::Simulator<Message>& sim, std::string_view name) {
    for (const gui::Control& c : sim.controls()) {
        if (c.element->name != name) continue;
        gui::Point at = c.node->bounds.center();
        at.y -= sim.interaction().scroll;
        sim.send(gui::PointerMoved{at});
        sim.send(gui::PointerPressed{at});
        sim.send(gui::PointerReleased{at});
        return;
    }
    ADD_FAILURE() << "no control named " << name;
}

}  // namespace

// The page is reached from the footer and its controls by their names; what they change is
// what the settings file keeps.
TEST(SchedulePage, ReachedFromTheFooterAndDrivenByItsControls) {
    const FixedWidthFont font;
    AppState state;
    state.other_program = "game.exe";
    gui::Simulator<Message> sim([&] { return view(state); },
                                [&](const Message& m) { (void)update(state, m); }, {360, 560}, font,
                                style::default_text_size);
    sim.click("Schedule");
    ASSERT_TRUE(state.schedule_shown);
    EXPECT_THROW((void)sim.find("Overlay"), std::exception);  // the tabs give it the room

    sim.click("Follow the time of day");
    EXPECT_TRUE(state.settings.schedule.enabled);
    sim.click("Sunset to sunrise");
    EXPECT_EQ(state.settings.schedule.bounds, NightBounds::Sun);
    // The city's buttons walk the built-in list, and the place is the city's.
    press_named(sim, "City: more");
    EXPECT_EQ(state.settings.schedule.location, built_in_cities()[0].location);
    press_named(sim, "City: less");
    EXPECT_EQ(state.settings.schedule.location, built_in_cities().back().location);
    press_named(sim, "Latitude: " + field_text(state, TypedField::Latitude));
    EXPECT_EQ(state.typing, TypedField::Latitude);

    sim.click("Fixed times");
    press_named(sim, "Night begins: more");
    press_named(sim, "Night ends: less");
    EXPECT_EQ(state.settings.schedule.night_begins_minute, 22 * 60 + 15);
    EXPECT_EQ(state.settings.schedule.night_ends_minute, 6 * 60 + 45);
    press_named(sim, "Transition: less");
    EXPECT_EQ(state.settings.schedule.transition_minutes, 25);

    // The last program in front becomes a rule; its level is chosen beside it. The page
    // scrolls to them.
    sim.send(gui::PointerMoved{{180, 300}});
    sim.send(gui::WheelScrolled{-200});
    sim.click("+ Add game.exe");
    ASSERT_EQ(state.settings.presence.programs.size(), 1u);
    EXPECT_EQ(state.settings.presence.programs[0].program, "game.exe");
    EXPECT_THROW((void)sim.find("+ Add game.exe"), std::exception);  // once is enough
    press_named(sim, "game.exe: Level");
    EXPECT_EQ(state.settings.presence.programs[0].action, ProgramAction::UseLevel);
    press_named(sim, "Remove game.exe");
    EXPECT_TRUE(state.settings.presence.programs.empty());

    sim.click("Done");
    EXPECT_FALSE(state.schedule_shown);
    EXPECT_GE(sim.find("Overlay"), 0);
}
