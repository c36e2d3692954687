// When the engine writes the settings file, and what it does when the process is about to end
// or the system changes under it.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/engine_fakes.h"

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

namespace {

SharedSettings with_opacity(float opacity) {
    SharedSettings s;
    s.overlay_opacity = opacity;
    return s;
}

// An engine that has taken the start-up snapshot, with the log cleared.
FakeEngine started() {
    FakeEngine f;
    f.send(SharedSettings{});
    f.cycle();
    return f;
}

bool has(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace

TEST(EngineSaving, ADragIsSavedOnceASecondAfterItsLastStep) {
    FakeEngine f = started();
    // A drag: a step every 30 ms for three seconds, each one a snapshot.
    for (int step = 1; step <= 100; ++step) {
        f.send(with_opacity(static_cast<float>(1 + step % 60)));
        EXPECT_FALSE(has(f.cycle(), "save")) << step;
        EXPECT_EQ(f.engine->time_to_save(), 1000ms) << step;
        f.now += 30ms;
    }
    // The last step was 30 ms ago.
    EXPECT_EQ(f.engine->time_to_save(), 970ms);
    f.now += 969ms;
    EXPECT_FALSE(has(f.cycle(), "save"));
    f.now += 1ms;
    EXPECT_EQ(f.cycle(), Calls{"save"});
    ASSERT_EQ(f.saves.size(), 1u);
    EXPECT_EQ(f.saves[0].overlay_opacity, 41.0f);
    // Saved: nothing more to wait for, nothing more written.
    EXPECT_EQ(f.engine->time_to_save(), std::nullopt);
    f.now += 1h;
    EXPECT_EQ(f.cycle(), Calls{});
}

TEST(EngineSaving, EverySettingCountsAndAChangeBackNeedsNoWrite) {
    const std::vector<std::pair<const char*, std::function<void(SharedSettings&)>>> changes = {
        {"method", [](auto& s) { s.dim_mode = DimMode::DdcCi; }},
        {"automatic DDC/CI", [](auto& s) { s.auto_ddc = true; }},
        {"DDC/CI contrast", [](auto& s) { s.ddc_contrast = 10; }},
        {"bright-scene opacity", [](auto& s) { s.overlay_bright_level = 70; }},
        {"blue light", [](auto& s) { s.blue_light_enabled = true; }},
        {"warning acknowledged", [](auto& s) { s.ddc_warning_acknowledged = true; }},
        {"minimize to tray", [](auto& s) { s.minimize_to_tray = true; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        FakeEngine f = started();
        SharedSettings s;
        change(s);
        f.send(s);
        f.cycle();
        ASSERT_TRUE(f.engine->time_to_save().has_value());
        f.now += 2s;
        f.cycle();
        ASSERT_EQ(f.saves.size(), 1u);
        EXPECT_EQ(f.saves[0], static_cast<const Settings&>(s));

        // Changed and changed back before it settled: the file already holds it.
        SharedSettings other = s;
        other.warmth_intensity = 33;
        f.send(other);
        f.send(s);
        f.cycle();
        EXPECT_EQ(f.engine->time_to_save(), std::nullopt);
        f.now += 2s;
        f.cycle();
        EXPECT_EQ(f.saves.size(), 1u);
    }
}

TEST(EngineSaving, AFailedWriteIsTriedAgainUntilItSucceedsAndTheWindowHearsWhy) {
    FakeEngine f = started();
    f.save_succeeds = false;
    f.send(with_opacity(30));
    f.cycle();
    f.now += 1s;
    EXPECT_EQ(f.cycle(), Calls{"save"});
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0], EngineReport{SettingsFileProblem{"the file is in use"}});
    // Tried again on its own, less often as it goes on, however long nothing changes; the
    // window is told once.
    for (const auto pace : {1s, 2s, 5s, 10s, 10s, 10s}) {
        SCOPED_TRACE(pace.count());
        EXPECT_EQ(f.engine->time_to_save(), pace);
        EXPECT_EQ(f.engine->rest_limit(), pace);
        f.now += pace - 1ms;
        EXPECT_EQ(f.cycle(), Calls{});
        f.now += 1ms;
        EXPECT_EQ(f.cycle(), Calls{"save"});
    }
    EXPECT_EQ(f.reports.size(), 1u);

    // The other program lets go: the next attempt writes it, and the window hears it.
    f.save_succeeds = true;
    f.now += 10s;
    EXPECT_EQ(f.cycle(), Calls{"save"});
    ASSERT_EQ(f.saves.size(), 1u);
    EXPECT_EQ(f.saves[0].overlay_opacity, 30.0f);
    ASSERT_EQ(f.reports.size(), 2u);
    EXPECT_EQ(f.reports[1], EngineReport{SettingsFileProblem{""}});
    EXPECT_EQ(f.engine->time_to_save(), std::nullopt);

    // A new failure starts again at the quick pace.
    f.save_succeeds = false;
    f.send(with_opacity(35));
    f.now += 1s;
    f.cycle();
    EXPECT_EQ(f.engine->time_to_save(), 1s);
}

TEST(EngineSaving, TheEndTriesAFailedWriteOnceMore) {
    FakeEngine f = started();
    f.save_succeeds = false;
    f.send(with_opacity(30));
    f.now += 1s;
    f.cycle();
    f.save_succeeds = true;
    SharedSettings last = with_opacity(30);
    last.quit = true;
    f.send(last);
    EXPECT_EQ(f.cycle(), (Calls{"save", "end_process"}));
    ASSERT_EQ(f.saves.size(), 1u);
    EXPECT_EQ(f.saves[0].overlay_opacity, 30.0f);
}

namespace {

// An engine whose start-up could not read the settings file, as the program makes it: told so
// before it takes the start-up snapshot.
FakeEngine started_unread() {
    FakeEngine f;
    f.engine->settings_file_unread("the file is in use");
    f.file_on_disk.state = SettingsFileState::Unreadable;
    f.file_on_disk.problem = "the file is in use";
    f.send(SharedSettings{});
    f.cycle();
    return f;
}

// What the file holds that start-up could not read.
Settings settings_in_the_file() {
    Settings s;
    s.overlay_opacity = 40;
    s.warmth_intensity = 25;
    s.overlay_dark_level = 10;
    s.ddc_bright_level = 35;
    s.ddc_warning_acknowledged = true;
    s.shortcuts[2] = Shortcut{modifier_ctrl | modifier_alt, 'P'};
    return s;
}

}  // namespace

TEST(EngineSaving, AFileStartUpCouldNotReadIsNeverWrittenOverAndIsMergedOnceRead) {
    FakeEngine f = started_unread();
    SharedSettings changed;
    changed.warmth_intensity = 60;  // the one change of this run
    f.send(changed);
    f.cycle();
    f.now += 1s;
    // Still unreadable: nothing written, tried again; the window already says why.
    EXPECT_EQ(f.cycle(), Calls{"read_settings"});
    EXPECT_TRUE(f.reports.empty());
    EXPECT_EQ(f.engine->time_to_save(), 1s);
    f.now += 1s;
    EXPECT_EQ(f.cycle(), Calls{"read_settings"});

    // The other program lets go: read, merged, written, and the window takes the file too.
    f.file_on_disk = {SettingsFileState::Read, {settings_in_the_file(), false}, {}};
    f.now += 2s;
    EXPECT_EQ(f.cycle(), (Calls{"read_settings", "save"}));
    Settings expected = settings_in_the_file();
    expected.warmth_intensity = 60;
    ASSERT_EQ(f.saves.size(), 1u);
    EXPECT_EQ(f.saves[0], expected);
    ASSERT_EQ(f.reports.size(), 2u);
    EXPECT_EQ(f.reports[0], EngineReport{SettingsFileFound{settings_in_the_file()}});
    EXPECT_EQ(f.reports[1], EngineReport{SettingsFileProblem{""}});

    // A change before the window's merged snapshot arrives is merged too, even on the way out.
    SharedSettings before = changed;
    before.overlay_bright_level = 80;
    f.send(before);
    f.cycle();
    f.now += 1s;
    f.cycle();
    ASSERT_EQ(f.saves.size(), 2u);
    expected.overlay_bright_level = 80;
    EXPECT_EQ(f.saves[1], expected);

    // The window's merged snapshot: from then on the file is read no more, and a setting set
    // back as it started is the user's (not the file's).
    SharedSettings merged;
    static_cast<Settings&>(merged) = expected;
    merged.file_merged = true;
    f.send(merged);
    EXPECT_FALSE(has(f.cycle(), "save"));
    EXPECT_EQ(f.engine->time_to_save(), std::nullopt);
    SharedSettings back = merged;
    back.file_merged = false;
    back.overlay_opacity = 0;
    f.send(back);
    f.cycle();
    f.now += 1s;
    EXPECT_TRUE(has(f.cycle(), "save"));
    ASSERT_EQ(f.saves.size(), 3u);
    EXPECT_EQ(f.saves[2].overlay_opacity, 0.0f);
}

TEST(EngineSaving, AFileStartUpCouldNotReadIsLookedAtAgainWithNothingChanged) {
    FakeEngine f = started_unread();
    EXPECT_EQ(f.engine->time_to_save(), 1s);
    f.now += 1s;
    EXPECT_EQ(f.cycle(), Calls{"read_settings"});
    f.file_on_disk = {SettingsFileState::Read, {settings_in_the_file(), false}, {}};
    f.now += 2s;
    // Read: nothing to write, and the window takes the file and stops saying it cannot save.
    EXPECT_EQ(f.cycle(), Calls{"read_settings"});
    ASSERT_EQ(f.reports.size(), 2u);
    EXPECT_EQ(f.reports[0], EngineReport{SettingsFileFound{settings_in_the_file()}});
    EXPECT_EQ(f.reports[1], EngineReport{SettingsFileProblem{""}});
    SharedSettings merged;
    static_cast<Settings&>(merged) = settings_in_the_file();
    merged.file_merged = true;
    f.send(merged);
    f.now += 1h;
    EXPECT_FALSE(has(f.cycle(), "save"));
    EXPECT_FALSE(has(f.cycle(), "read_settings"));
    EXPECT_TRUE(f.saves.empty());
}

TEST(EngineSaving, AFileStillUnreadableAtTheEndIsLeftAsItIs) {
    FakeEngine f = started_unread();
    SharedSettings last = with_opacity(30);
    last.quit = true;
    f.send(last);
    EXPECT_EQ(f.cycle(), (Calls{"read_settings", "end_process"}));
    EXPECT_TRUE(f.saves.empty());
}

TEST(EngineSaving, AFileThatAppearsMissingWhenReadAgainIsWrittenWithTheSession) {
    FakeEngine f = started_unread();
    f.file_on_disk = SettingsFileRead{};  // no file
    f.send(with_opacity(30));
    f.cycle();
    f.now += 1s;
    EXPECT_EQ(f.cycle(), (Calls{"read_settings", "save"}));
    ASSERT_EQ(f.saves.size(), 1u);
    EXPECT_EQ(f.saves[0], static_cast<const Settings&>(with_opacity(30)));
}

TEST(EngineSaving, EveryWayOutSavesTheLatestSettingsFirst) {
    struct Way {
        const char* name;
        std::function<Calls(FakeEngine&)> end;
        bool ends_process;
    };
    const std::vector<Way> ways = {
        {"the window's quit, on the snapshot that asks for it",
         [](FakeEngine& f) {
             SharedSettings last = with_opacity(45);
             last.quit = true;
             f.send(last);
             return f.cycle();
         },
         true},
        {"a quit (the tray's Exit) right after another snapshot",
         [](FakeEngine& f) {
             f.send(with_opacity(45));
             SharedSettings last = with_opacity(45);
             last.quit = true;
             f.send(last);
             return f.cycle();
         },
         true},
        {"the end of the session",
         [](FakeEngine& f) {
             f.send(with_opacity(45));
             f.log.clear();
             f.engine->session_ending();
             return f.log.calls;
         },
         false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        FakeEngine f = started();
        f.send(with_opacity(20));
        f.cycle();  // not settled yet: unsaved
        const Calls calls = way.end(f);
        ASSERT_EQ(f.saves.size(), 1u);
        EXPECT_EQ(f.saves[0].overlay_opacity, 45.0f);
        const auto save = std::find(calls.begin(), calls.end(), "save");
        const auto end = std::find(calls.begin(), calls.end(), "end_process");
        ASSERT_NE(save, calls.end());
        EXPECT_EQ(end != calls.end(), way.ends_process);
        EXPECT_TRUE(end == calls.end() || save < end);
    }
}

TEST(EngineSaving, EndingWithNothingChangedWritesNothing) {
    FakeEngine f = started();
    SharedSettings last = f.engine->active();
    last.quit = true;
    f.send(last);
    EXPECT_EQ(f.cycle(), Calls{"end_process"});
    EXPECT_TRUE(f.saves.empty());
}

TEST(EngineSaving, QuitAlsoTakesTheRegistrationChangeItCarries) {
    FakeEngine f = started();
    SharedSettings last;
    last.start_with_windows = true;
    last.quit = true;
    f.send(last);
    EXPECT_EQ(f.cycle(), (Calls{"registration.enable", "save", "end_process"}));
}

TEST(EngineStart, AppliesTheRememberedSettingsAtOnceAndTheMonitorWhenItIsThere) {
    {
        SCOPED_TRACE("overlay at 30 %");
        FakeEngine f(Settings{.overlay_opacity = 30});
        f.engine->start();
        EXPECT_EQ(f.log.calls, (Calls{"dimming.show(76)"}));
        // The start-up snapshot carries the same settings: nothing to do again.
        SharedSettings s;
        s.overlay_opacity = 30;
        f.send(s);
        EXPECT_EQ(f.cycle(), Calls{});
    }
    {
        SCOPED_TRACE("automatic overlay with the blue-light filter");
        FakeEngine f(Settings{.warmth_intensity = 50,
                              .overlay_bright_level = 40,
                              .auto_overlay = true,
                              .blue_light_enabled = true});
        f.sampler->colour = {255, 255, 255};
        f.engine->start();
        EXPECT_EQ(f.log.calls, (Calls{"warmth.show(3)", "dimming.hide", "sample(1920x1080)",
                                      "dimming.show(102)"}));
    }
    {
        SCOPED_TRACE("DDC/CI by hand");
        FakeEngine f(
            Settings{.ddc_brightness = 35, .ddc_contrast = 60, .dim_mode = DimMode::DdcCi});
        auto ddc = std::make_unique<FakeDdcControl>(f.log);
        f.engine->attach_ddc(nullptr);  // found no monitor control yet: nothing for it
        f.engine->start();
        EXPECT_EQ(f.log.calls, (Calls{"dimming.hide"}));
        f.log.clear();
        f.engine->attach_ddc(std::move(ddc));
        EXPECT_EQ(f.log.calls, (Calls{"ddc.set_excluded()", "ddc.manual_apply_now(35,60)"}));
    }
}

TEST(EngineStart, TheMonitorsOwnLevelsAreTakenUnlessItIsDimmedByHand) {
    // The file remembers 35 and 60; the monitor, found after the dimming is up, says 70 and 55.
    const DdcLevels monitor{70, 55};
    struct Case {
        const char* name;
        DimMode mode;
        bool automatic;
        std::optional<DdcLevels> found;
        DdcLevels expected;
        const char* first_pass;  // what attaching the monitor control applies
    };
    const Case cases[] = {
        {"overlay", DimMode::Overlay, false, monitor, monitor, nullptr},
        {"automatic DDC/CI", DimMode::DdcCi, true, monitor, monitor, "ddc.auto_apply_now(80,20)"},
        {"DDC/CI by hand", DimMode::DdcCi, false, monitor, {35, 60}, "ddc.manual_apply_now(35,60)"},
        {"no monitor answered", DimMode::Overlay, false, std::nullopt, {35, 60}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings remembered{
            .ddc_brightness = 35, .ddc_contrast = 60, .dim_mode = c.mode, .auto_ddc = c.automatic};
        FakeEngine f(remembered);
        f.engine->start();
        f.log.clear();
        f.engine->attach_ddc(std::make_unique<FakeDdcControl>(f.log, c.found));
        EXPECT_EQ(f.log.calls, c.first_pass ? (Calls{"ddc.set_excluded()", c.first_pass})
                                            : Calls{"ddc.set_excluded()"});
        // The first look ends later, away from the engine; its levels come with its report.
        EXPECT_EQ(f.engine->active().ddc_brightness, 35);
        f.cycle();
        EXPECT_EQ(f.engine->active().ddc_brightness, c.expected.brightness);
        EXPECT_EQ(f.engine->active().ddc_contrast, c.expected.contrast);

        // The window starts from the remembered settings and takes the same levels from the
        // report: its snapshot then agrees, and the file is not written for levels read back.
        SharedSettings snapshot;
        static_cast<Settings&>(snapshot) = remembered;
        if (c.found) adopt_monitor_levels(snapshot, *c.found);
        f.send(snapshot);
        f.now += std::chrono::minutes(1);
        EXPECT_FALSE(has(f.cycle(), "save"));
        EXPECT_TRUE(f.saves.empty());

        // The next change keeps them with it.
        snapshot.warmth_intensity = 40;
        f.send(snapshot);
        f.cycle();
        f.now += std::chrono::minutes(1);
        f.cycle();
        ASSERT_EQ(f.saves.size(), 1u);
        EXPECT_EQ(f.saves[0].ddc_brightness, c.expected.brightness);
        EXPECT_EQ(f.saves[0].ddc_contrast, c.expected.contrast);
    }
}

TEST(EngineSystemEvents, NewScreensAreFollowedThenTheDimmingAppliedAgain) {
    FakeEngine f = started();
    f.send(with_opacity(30));
    f.cycle();
    f.engine->screens_changed();
    EXPECT_EQ(f.cycle(),
              (Calls{"follow_screens", "warmth.hide", "ddc.stand_down", "dimming.show(76)"}));
    EXPECT_EQ(f.cycle(), Calls{});

    // After sleep or an unlock the same level is shown again, and so put back on top.
    f.engine->resumed();
    EXPECT_EQ(f.cycle(), (Calls{"warmth.hide", "ddc.stand_down", "dimming.show(76)"}));
    EXPECT_EQ(f.cycle(), Calls{});
}

TEST(EngineSystemEvents, TheAutomaticOverlaySamplesTheNewPrimaryMonitor) {
    FakeEngine f = started();
    SharedSettings s;
    s.auto_overlay = true;
    f.send(s);
    f.cycle();
    *f.capture_area = {1280, 800};  // as the platform measures it after a change
    EXPECT_TRUE(has(f.cycle(), "sample(1280x800)"));
}
