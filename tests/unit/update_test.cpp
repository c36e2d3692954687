#include <gtest/gtest.h>

#include <functional>

#include "model/monitor_level.h"
#include "ui/app_state.h"
#include "ui/view.h"

namespace {

// The settings every fixture starts from.
Settings starting_settings() {
    return Settings{.ddc_brightness = 70.0f, .ddc_contrast = 55.0f};
}

struct Fixture {
    SettingsReceiver receiver;
    AppState state;
    Fixture() {
        auto [tx, rx] = make_channel<SharedSettings>();
        receiver = std::move(rx);
        state = make_initial_state(tx, true, starting_settings());
    }
};

// The snapshot a message should send: these settings, with these requests to the engine.
SharedSettings snapshot_of(const Settings& settings, bool force_apply, bool rescan_ddc = false) {
    SharedSettings snapshot;
    static_cast<Settings&>(snapshot) = settings;
    snapshot.force_apply = force_apply;
    snapshot.rescan_ddc = rescan_ddc;
    return snapshot;
}

struct MessageCase {
    const char* name;
    Message message;
    std::function<void(Settings&)> change;  // what the message does to the starting settings
    bool force_apply;
    bool rescan_ddc;
};

}  // namespace

TEST(Update, EveryVariantSetsItsFieldAndSendsOneSnapshot) {
    const auto nothing = [](Settings&) {};
    const std::vector<MessageCase> cases = {
        {"DimModeSelected", msg::DimModeSelected{DimMode::DdcCi},
         [](Settings& s) { s.dim_mode = DimMode::DdcCi; }, true, false},
        {"AutoDdcChanged", msg::AutoDdcChanged{true}, [](Settings& s) { s.auto_ddc = true; }, true,
         false},
        {"AutoOverlayChanged", msg::AutoOverlayChanged{true},
         [](Settings& s) { s.auto_overlay = true; }, true, false},
        {"DdcBrightnessChanged", msg::DdcBrightnessChanged{12.5f},
         [](Settings& s) { s.ddc_brightness = 12.5f; }, false, false},
        {"DdcContrastChanged", msg::DdcContrastChanged{13.0f},
         [](Settings& s) { s.ddc_contrast = 13.0f; }, false, false},
        {"DdcDarkLevelChanged", msg::DdcDarkLevelChanged{14.0f},
         [](Settings& s) { s.ddc_dark_level = 14.0f; }, false, false},
        {"DdcBrightLevelChanged", msg::DdcBrightLevelChanged{15.0f},
         [](Settings& s) { s.ddc_bright_level = 15.0f; }, false, false},
        {"OverlayOpacityChanged", msg::OverlayOpacityChanged{30.0f},
         [](Settings& s) { s.overlay_opacity = 30.0f; }, false, false},
        {"WarmthIntensityChanged", msg::WarmthIntensityChanged{17.0f},
         [](Settings& s) { s.warmth_intensity = 17.0f; }, false, false},
        {"BlueLightToggled", msg::BlueLightToggled{true},
         [](Settings& s) { s.blue_light_enabled = true; }, true, false},
        {"OverlayDarkLevelChanged", msg::OverlayDarkLevelChanged{18.0f},
         [](Settings& s) { s.overlay_dark_level = 18.0f; }, false, false},
        {"OverlayBrightLevelChanged", msg::OverlayBrightLevelChanged{19.0f},
         [](Settings& s) { s.overlay_bright_level = 19.0f; }, false, false},
        {"MinimizeToTrayToggled", msg::MinimizeToTrayToggled{true},
         [](Settings& s) { s.minimize_to_tray = true; }, true, false},
        {"StartWithWindowsToggled", msg::StartWithWindowsToggled{true},
         [](Settings& s) { s.start_with_windows = true; }, true, false},
        {"DdcWarningAcknowledged", msg::DdcWarningAcknowledged{},
         [](Settings& s) { s.ddc_warning_acknowledged = true; }, true, false},
        {"RescanDdc", msg::RescanDdc{}, nothing, true, true},
        {"Donate", msg::Donate{}, nothing, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_EQ(f.state.settings, starting_settings());
        const Effects effects = update(f.state, c.message);
        Settings expected = starting_settings();
        c.change(expected);
        EXPECT_EQ(f.state.settings, expected);
        ASSERT_TRUE(effects.send);
        EXPECT_EQ(effects.snapshot, snapshot_of(expected, c.force_apply, c.rescan_ddc));
        EXPECT_FALSE(effects.end_process);
        EXPECT_FALSE(effects.hide_main_window);
        EXPECT_EQ(effects.open_donation_page, std::holds_alternative<msg::Donate>(c.message));
        // update decides; it sends nothing itself.
        EXPECT_FALSE(f.receiver.try_receive().has_value());
    }
}

TEST(Update, CloseRequestedHidesWithTrayAndEndsWithout) {
    Fixture f;
    f.state.settings.minimize_to_tray = true;
    Effects hide = update(f.state, msg::CloseRequested{});
    EXPECT_TRUE(hide.hide_main_window);
    EXPECT_FALSE(hide.end_process);
    ASSERT_TRUE(hide.send);
    EXPECT_FALSE(hide.snapshot.force_apply);
    EXPECT_TRUE(hide.snapshot.minimize_to_tray);

    EXPECT_FALSE(hide.snapshot.quit);

    // Without the tray the window goes at once, and the last snapshot asks the engine to save
    // and end the process.
    f.state.settings.minimize_to_tray = false;
    Effects end = update(f.state, msg::CloseRequested{});
    EXPECT_TRUE(end.end_process);
    EXPECT_TRUE(end.hide_main_window);
    ASSERT_TRUE(end.send);
    EXPECT_TRUE(end.snapshot.quit);
}

TEST(Update, QuitEndsThroughTheEngineWithTheLatestSettingsEvenWithTray) {
    Fixture f;
    f.state.settings.minimize_to_tray = true;
    f.state.settings.overlay_opacity = 30;
    const Effects effects = update(f.state, msg::Quit{});
    EXPECT_TRUE(effects.end_process);
    EXPECT_TRUE(effects.hide_main_window);
    ASSERT_TRUE(effects.send);
    EXPECT_TRUE(effects.snapshot.quit);
    EXPECT_FALSE(effects.snapshot.force_apply);
    EXPECT_EQ(static_cast<const Settings&>(effects.snapshot), f.state.settings);
}

// What the engine found after a rescan is kept for the view; it is the engine's own news, so
// nothing goes back to it, and nothing else changes.
TEST(Update, EngineNewsOfTheMonitorIsKeptAndSendsNothing) {
    Fixture f;
    for (bool available : {false, true}) {
        SCOPED_TRACE(available);
        const Settings before = f.state.settings;
        const Effects effects =
            update(f.state, from_engine(DdcAvailabilityFound{available, std::nullopt}));
        EXPECT_EQ(f.state.ddc_available, available);
        EXPECT_EQ(f.state.settings, before);
        EXPECT_FALSE(effects.send);
        EXPECT_FALSE(effects.hide_main_window || effects.open_donation_page || effects.end_process);
    }
}

// The first look at start-up brings the monitor's own levels: the sliders take them, except
// while the monitor is dimmed by hand over DDC/CI (the engine writes the remembered ones then).
TEST(Update, TheMonitorsLevelsFromTheFirstLookAreTakenUnlessDimmedByHand) {
    struct Case {
        const char* name;
        DimMode mode;
        bool automatic;
        float brightness, contrast;  // what the sliders show afterwards
    };
    const Case cases[] = {
        {"overlay", DimMode::Overlay, false, 70, 55},
        {"automatic DDC/CI", DimMode::DdcCi, true, 70, 55},
        {"DDC/CI by hand", DimMode::DdcCi, false, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [tx, rx] = make_channel<SharedSettings>();
        AppState state = make_initial_state(tx, std::nullopt,
                                            Settings{.ddc_brightness = 20,
                                                     .ddc_contrast = 30,
                                                     .dim_mode = c.mode,
                                                     .auto_ddc = c.automatic,
                                                     .ddc_warning_acknowledged = true});
        EXPECT_EQ(page_for(state) == Page::DdcSearching, c.mode == DimMode::DdcCi);
        const Effects effects =
            update(state, from_engine(DdcAvailabilityFound{true, DdcLevels{70.4f, 55}}));
        EXPECT_EQ(state.ddc_available, true);
        EXPECT_EQ(state.settings.ddc_brightness, c.brightness);
        EXPECT_EQ(state.settings.ddc_contrast, c.contrast);
        EXPECT_FALSE(effects.send);
    }
}

TEST(Update, SameTabAgainChangesNothingButStillForcesApply) {
    Fixture f;
    const Effects effects = update(f.state, msg::DimModeSelected{DimMode::Overlay});
    ASSERT_TRUE(effects.send);
    EXPECT_EQ(effects.snapshot, snapshot_of(starting_settings(), true));
}

TEST(Update, SnapshotCopiesEveryFieldInPlace) {
    Fixture f;
    AppState& s = f.state;
    s.settings.ddc_brightness = 1, s.settings.ddc_contrast = 2, s.settings.ddc_dark_level = 3,
    s.settings.ddc_bright_level = 4;
    s.settings.overlay_opacity = 5, s.settings.warmth_intensity = 6,
    s.settings.overlay_dark_level = 7;
    s.settings.overlay_bright_level = 8, s.settings.dim_mode = DimMode::DdcCi,
    s.settings.auto_ddc = true;
    s.settings.auto_overlay = true, s.settings.blue_light_enabled = true,
    s.settings.start_with_windows = true;
    s.settings.minimize_to_tray = true, s.settings.ddc_warning_acknowledged = true;
    const SharedSettings snap = make_snapshot(s, true, true);
    EXPECT_EQ(snap.ddc_brightness, 1);
    EXPECT_EQ(snap.ddc_contrast, 2);
    EXPECT_EQ(snap.ddc_dark_level, 3);
    EXPECT_EQ(snap.ddc_bright_level, 4);
    EXPECT_EQ(snap.overlay_opacity, 5);
    EXPECT_EQ(snap.warmth_intensity, 6);
    EXPECT_EQ(snap.overlay_dark_level, 7);
    EXPECT_EQ(snap.overlay_bright_level, 8);
    EXPECT_EQ(snap.dim_mode, DimMode::DdcCi);
    EXPECT_TRUE(snap.auto_ddc && snap.auto_overlay && snap.blue_light_enabled);
    EXPECT_TRUE(snap.force_apply && snap.rescan_ddc);
    EXPECT_TRUE(snap.start_with_windows && snap.minimize_to_tray);
}

TEST(Update, InitialStateUsesProbeLevelsAndDefaults) {
    auto [tx, rx] = make_channel<SharedSettings>();
    const AppState s = make_initial_state(
        tx, false, {.ddc_brightness = 70.4f, .ddc_contrast = 300.0f, .minimize_to_tray = true});
    EXPECT_EQ(s.settings.ddc_brightness, 70.0f);  // the probe's levels are whole numbers
    EXPECT_EQ(s.settings.ddc_contrast, 300.0f);   // a scale above 100 stays as read
    EXPECT_EQ(s.settings.ddc_dark_level, 80.0f);
    EXPECT_EQ(s.settings.ddc_bright_level, 20.0f);
    EXPECT_EQ(s.settings.overlay_opacity, 0.0f);
    EXPECT_EQ(s.settings.overlay_dark_level, 0.0f);
    EXPECT_EQ(s.settings.overlay_bright_level, 40.0f);
    EXPECT_EQ(s.settings.dim_mode, DimMode::Overlay);
    EXPECT_TRUE(s.settings.minimize_to_tray);
    EXPECT_FALSE(s.settings.start_with_windows);
    EXPECT_FALSE(s.settings.ddc_warning_acknowledged);
}

TEST(Update, SendSettingsQueuesInOrder) {
    Fixture f;
    send_settings(f.state, false, false);
    f.state.settings.overlay_opacity = 30;
    send_settings(f.state, true, false);
    auto first = f.receiver.try_receive();
    auto second = f.receiver.try_receive();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->overlay_opacity, 0.0f);
    EXPECT_FALSE(first->force_apply);
    EXPECT_EQ(second->overlay_opacity, 30.0f);
    EXPECT_TRUE(second->force_apply);
    EXPECT_FALSE(f.receiver.try_receive().has_value());
}

// A monitor's switch: leaving it out adds its identity to the remembered list once, taking it
// back removes it; either way the engine hears of it with the next snapshot.
TEST(Update, AMonitorsSwitchKeepsTheListOfMonitorsLeftOut) {
    Fixture f;
    using Keys = std::vector<std::string>;
    struct Step {
        const char* key;
        bool controlled;
        Keys left_out;
    };
    const Step steps[] = {
        {"edid:AAA-0001-00000001", false, {"edid:AAA-0001-00000001"}},
        {"path:B", false, {"edid:AAA-0001-00000001", "path:B"}},
        {"path:B", false, {"edid:AAA-0001-00000001", "path:B"}},  // twice: listed once
        {"edid:AAA-0001-00000001", true, {"path:B"}},
        {"path:C", true, {"path:B"}},  // never left out: nothing to take back
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + (s.controlled ? " in" : " out"));
        const Effects effects =
            update(f.state, Message{msg::DdcMonitorToggled{s.key, s.controlled}});
        EXPECT_EQ(f.state.settings.ddc_excluded_monitors, s.left_out);
        EXPECT_TRUE(effects.send);
        EXPECT_EQ(effects.snapshot.ddc_excluded_monitors, s.left_out);
        EXPECT_FALSE(effects.snapshot.force_apply);
    }
}

// The engine's list of monitors is kept for the view and sends nothing back.
TEST(Update, TheEnginesListOfMonitorsIsKeptAndSendsNothing) {
    Fixture f;
    MonitorReport a;
    a.key = "path:A";
    a.name = "Alpha";
    a.accepting = false;
    const Settings before = f.state.settings;
    const Effects effects = update(f.state, from_engine(MonitorsFound{{a}}));
    EXPECT_EQ(f.state.ddc_monitors, std::vector<MonitorReport>{a});
    EXPECT_EQ(f.state.settings, before);
    EXPECT_FALSE(effects.send);
    (void)update(f.state, from_engine(MonitorsFound{}));
    EXPECT_TRUE(f.state.ddc_monitors.empty());
}

TEST(Update, ChangesFromAnywhereAreSentAndShownOnTheLevelWindow) {
    struct Case {
        const char* name;
        Message message;
        std::function<void(Settings&)> change;  // what it does to the starting settings
        bool force_apply;
    };
    const std::vector<Case> cases = {
        {"a step darker", msg::DimmingStepped{true}, [](Settings& s) { s.overlay_opacity = 5; },
         false},
        {"three notches of the wheel toward the user", msg::DimmingStepped{true, 3},
         [](Settings& s) { s.overlay_opacity = 15; }, false},
        {"the pause", msg::PauseToggled{}, [](Settings&) {}, true},
        {"a quick level", msg::QuickLevelChosen{50}, [](Settings& s) { s.overlay_opacity = 50; },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_EQ(f.state.settings.overlay_opacity, 0);
        const Effects e = update(f.state, c.message);
        Settings expected = starting_settings();
        c.change(expected);
        EXPECT_EQ(f.state.settings, expected);
        EXPECT_TRUE(e.show_level);
        ASSERT_TRUE(e.send);
        SharedSettings snapshot = snapshot_of(expected, c.force_apply);
        snapshot.paused = f.state.paused;
        EXPECT_EQ(e.snapshot, snapshot);
    }

    // The pause goes to the engine beside the settings, which stay as they are.
    Fixture f;
    const Settings before = f.state.settings;
    EXPECT_TRUE(update(f.state, msg::PauseToggled{}).snapshot.paused);
    EXPECT_TRUE(f.state.paused);
    EXPECT_EQ(f.state.settings, before);

    // A step out of a pause resumes, and everything goes up again at once.
    Effects e = update(f.state, msg::DimmingStepped{false});
    EXPECT_FALSE(f.state.paused);
    EXPECT_FALSE(e.snapshot.paused);
    EXPECT_TRUE(e.snapshot.force_apply);

    // So does a quick level.
    (void)update(f.state, msg::PauseToggled{});
    e = update(f.state, msg::QuickLevelChosen{25});
    EXPECT_FALSE(e.snapshot.paused);
    EXPECT_EQ(e.snapshot.overlay_opacity, 25);
}

TEST(Update, WithLevelsPerMonitorAStepIsTheMonitorsUnderThePointer) {
    auto monitor = [](int number, const char* key, ScreenRect rect, bool primary) {
        DisplayInfo d;
        d.number = number;
        d.name = std::string("Monitor ") + key;
        d.key = key;
        d.rect = rect;
        d.primary = primary;
        return d;
    };
    Fixture f;
    f.state.settings.overlay_opacity = 30;
    f.state.settings.same_level = false;
    (void)update(f.state, msg::DisplaysChanged{{monitor(1, "A", {0, 0, 1280, 800}, true),
                                                monitor(2, "B", {1280, 0, 2304, 768}, false)}});
    const Effects over_b =
        update(f.state, msg::DimmingStepped{true, 2, std::nullopt, ScreenPoint{1400, 100}});
    EXPECT_EQ(monitor_level(f.state.settings, "B").overlay_opacity, 40);
    EXPECT_EQ(monitor_level(f.state.settings, "A").overlay_opacity, 30);
    EXPECT_EQ(f.state.settings.overlay_opacity, 30);
    EXPECT_TRUE(over_b.show_level);
    EXPECT_EQ(over_b.level_monitor, "B");
    ASSERT_TRUE(over_b.send);
    EXPECT_EQ(over_b.snapshot.monitor_levels, f.state.settings.monitor_levels);

    // No pointer (the command line's step): the primary.
    const Effects primary = update(f.state, msg::DimmingStepped{false});
    EXPECT_EQ(monitor_level(f.state.settings, "A").overlay_opacity, 25);
    EXPECT_EQ(primary.level_monitor, "A");

    // A monitor's step out of a pause resumes too, everything at once.
    (void)update(f.state, msg::PauseToggled{});
    const Effects resumed = update(f.state, msg::DimmingStepped{true});
    EXPECT_EQ(monitor_level(f.state.settings, "A").overlay_opacity, 30);
    EXPECT_FALSE(f.state.paused);
    EXPECT_FALSE(resumed.snapshot.paused);
    EXPECT_TRUE(resumed.snapshot.force_apply);

    // One level for all: the shared level, whatever the pointer is on.
    f.state.settings.same_level = true;
    const Effects shared =
        update(f.state, msg::DimmingStepped{true, 1, std::nullopt, ScreenPoint{1400, 100}});
    EXPECT_EQ(f.state.settings.overlay_opacity, 35);
    EXPECT_EQ(shared.level_monitor, std::nullopt);

    // No monitor known yet: the shared level too.
    Fixture empty;
    empty.state.settings.same_level = false;
    (void)update(empty.state, msg::DimmingStepped{true, 1, std::nullopt, ScreenPoint{5, 5}});
    EXPECT_EQ(empty.state.settings.overlay_opacity, 5);
    EXPECT_TRUE(empty.state.settings.monitor_levels.empty());
}

TEST(Update, TheTrayShowsTheWindowAndSendsNothing) {
    Fixture f;
    const Effects show = update(f.state, msg::ShowMainWindow{});
    EXPECT_TRUE(show.show_main_window);
    EXPECT_TRUE(show.close_panel);  // the window takes over from the panel
    EXPECT_FALSE(show.send);

    // The icon's click opens or closes the panel where it happened; closing it sends nothing.
    const PanelAnchor anchor{{300, 700}, ScreenRect{290, 690, 314, 714}};
    const Effects click = update(f.state, msg::PanelToggled{anchor});
    EXPECT_EQ(click.toggle_panel, anchor);
    EXPECT_FALSE(click.close_panel);
    EXPECT_FALSE(click.send);
    const Effects closed = update(f.state, msg::PanelClosed{});
    EXPECT_TRUE(closed.close_panel);
    EXPECT_FALSE(closed.toggle_panel);
    EXPECT_FALSE(closed.send);
}

TEST(Update, RecordingAShortcut) {
    const Shortcut ctrl_f9{modifier_ctrl, 0x78};
    Fixture f;
    f.state.shortcuts_shown = true;

    // Starting lets go of the held shortcuts (so the keys reach the window); nothing is sent.
    Effects e = update(f.state, msg::ShortcutRecording{ShortcutAction::Brighter});
    EXPECT_EQ(f.state.recording, ShortcutAction::Brighter);
    EXPECT_TRUE(e.hold_shortcuts);
    EXPECT_FALSE(e.send);

    // Keys that cannot be held for the whole system are refused; the recording goes on.
    e = update(f.state, msg::ShortcutKeysPressed{{modifier_shift, 'A'}});
    EXPECT_TRUE(f.state.recording_refused);
    EXPECT_FALSE(f.state.recording_reserved);
    EXPECT_EQ(f.state.recording, ShortcutAction::Brighter);
    EXPECT_FALSE(e.send);
    EXPECT_FALSE(e.hold_shortcuts);
    // So are keys Windows or every program uses, with a hint of their own.
    for (const Shortcut windows_keys :
         {Shortcut{modifier_alt, 0x73}, Shortcut{modifier_win, 'L'}}) {
        e = update(f.state, msg::ShortcutKeysPressed{windows_keys});
        EXPECT_TRUE(f.state.recording_refused);
        EXPECT_TRUE(f.state.recording_reserved);
        EXPECT_EQ(f.state.recording, ShortcutAction::Brighter);
        EXPECT_FALSE(e.send);
        EXPECT_EQ(f.state.settings.shortcuts[1], default_shortcuts()[1]);
    }

    // Good keys become the shortcut, are held again, sent (and so saved).
    e = update(f.state, msg::ShortcutKeysPressed{ctrl_f9});
    EXPECT_EQ(f.state.settings.shortcuts[1], ctrl_f9);
    EXPECT_FALSE(f.state.recording);
    EXPECT_FALSE(f.state.recording_refused);
    EXPECT_FALSE(f.state.recording_reserved);
    EXPECT_TRUE(e.hold_shortcuts);
    ASSERT_TRUE(e.send);
    EXPECT_EQ(e.snapshot.shortcuts[1], ctrl_f9);

    // The same keys for another action move to it: one set of keys does one thing.
    (void)update(f.state, msg::ShortcutRecording{ShortcutAction::Pause});
    (void)update(f.state, msg::ShortcutKeysPressed{ctrl_f9});
    EXPECT_EQ(f.state.settings.shortcuts[2], ctrl_f9);
    EXPECT_EQ(f.state.settings.shortcuts[1], std::nullopt);

    // Escape cancels and changes nothing; so does leaving the page.
    const Settings before = f.state.settings;
    (void)update(f.state, msg::ShortcutRecording{ShortcutAction::Darker});
    e = update(f.state, msg::ShortcutKeysPressed{{0, 0x1B}});
    EXPECT_FALSE(f.state.recording);
    EXPECT_TRUE(e.hold_shortcuts);
    EXPECT_FALSE(e.send);
    (void)update(f.state, msg::ShortcutRecording{ShortcutAction::Darker});
    e = update(f.state, msg::ShortcutsPageShown{false});
    EXPECT_FALSE(f.state.recording);
    EXPECT_TRUE(e.hold_shortcuts);
    EXPECT_EQ(f.state.settings, before);

    // Keys pressed while nothing records are nobody's.
    e = update(f.state, msg::ShortcutKeysPressed{{modifier_ctrl, 'Q'}});
    EXPECT_EQ(f.state.settings, before);
    EXPECT_FALSE(e.send);
}

TEST(Update, ClearingAndRestoringShortcutsHoldsThemAgainAndSends) {
    Fixture f;
    Effects e = update(f.state, msg::ShortcutCleared{ShortcutAction::Darker});
    EXPECT_EQ(f.state.settings.shortcuts[0], std::nullopt);
    EXPECT_TRUE(e.hold_shortcuts);
    EXPECT_TRUE(e.send);
    e = update(f.state, msg::ShortcutsReset{});
    EXPECT_EQ(f.state.settings.shortcuts, default_shortcuts());
    EXPECT_TRUE(e.hold_shortcuts);
    EXPECT_TRUE(e.send);

    // What the system made of them is kept, and not sent.
    ShortcutStates states{ShortcutState::Held, ShortcutState::Taken, ShortcutState::None};
    e = update(f.state, msg::ShortcutStatesChanged{states});
    EXPECT_EQ(f.state.shortcut_states, states);
    EXPECT_FALSE(e.send);
    EXPECT_FALSE(e.hold_shortcuts);
}

TEST(Update, TheSettingsFileReadLateFillsInWhatTheUserDidNotChange) {
    auto [tx, rx] = make_channel<SharedSettings>();
    // Started on the defaults (the file was held by another program), in the window's run the
    // user moved the warmth and the monitor reported its own levels.
    AppState state = make_initial_state(tx, std::nullopt, {});
    state.settings_file_unread = true;
    state.settings_problem = "another program is using tenebryx_config.txt";
    (void)update(state, msg::WarmthIntensityChanged{60});
    (void)update(state, msg::DdcAvailabilityChanged{true, DdcLevels{70, 55}});

    Settings file;
    file.overlay_opacity = 40;
    file.warmth_intensity = 10;
    file.ddc_brightness = 30;
    file.ddc_warning_acknowledged = true;
    file.start_with_windows = true;
    file.shortcuts[0] = Shortcut{modifier_ctrl | modifier_alt, 'D'};
    const Effects effects = update(state, msg::LateSettingsFileRead{file});

    Settings expected = file;
    expected.warmth_intensity = 60;       // the user's
    expected.start_with_windows = false;  // the registration's, as the run started
    EXPECT_EQ(state.settings, expected);
    EXPECT_FALSE(state.settings_file_unread);
    ASSERT_TRUE(effects.send);
    EXPECT_TRUE(effects.snapshot.file_merged);
    EXPECT_TRUE(effects.snapshot.force_apply);
    EXPECT_EQ(static_cast<const Settings&>(effects.snapshot), expected);
    EXPECT_TRUE(effects.hold_shortcuts);  // the file's shortcuts are held now
    // The reason stays until the engine says the settings are saved.
    EXPECT_FALSE(state.settings_problem.empty());
    EXPECT_FALSE(update(state, msg::WarmthIntensityChanged{61}).snapshot.file_merged);
}

TEST(Update, WhyTheSettingsCannotBeSavedIsShownUntilTheyAre) {
    Fixture f;
    const std::string why = "another program is using tenebryx_config.txt";
    EXPECT_FALSE(update(f.state, from_engine(SettingsFileProblem{why})).send);
    EXPECT_EQ(f.state.settings_problem, why);
    const auto shown = [](const AppState& state) {
        const std::function<bool(const gui::Element&)> has = [&has](const gui::Element& e) {
            if (e.text ==
                "Settings cannot be saved: another program is using "
                "tenebryx_config.txt") {
                return true;
            }
            for (const auto& child : e.children) {
                if (has(child)) return true;
            }
            return false;
        };
        return has(view(state).root);
    };
    EXPECT_TRUE(shown(f.state));
    f.state.shortcuts_shown = true;
    EXPECT_TRUE(shown(f.state));
    EXPECT_FALSE(update(f.state, from_engine(SettingsFileProblem{})).send);
    EXPECT_TRUE(f.state.settings_problem.empty());
    EXPECT_FALSE(shown(f.state));
}
