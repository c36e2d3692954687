#include <gtest/gtest.h>

#include <algorithm>

#include "support/engine_fakes.h"

using Calls = std::vector<std::string>;

namespace {

SharedSettings settings() { return SharedSettings{}; }

// An engine that has taken the start-up snapshot and settled, with the log cleared.
FakeEngine settled() {
    FakeEngine f;
    f.send(SharedSettings{});
    f.cycle();
    return f;
}

}  // namespace

TEST(EngineCycle, FirstTickHidesTheManualOverlayBeforeAnySnapshot) {
    FakeEngine f;
    EXPECT_EQ(f.cycle(), (Calls{"manual.hide"}));
    EXPECT_EQ(f.cycle(), Calls{});
}

TEST(EngineCycle, StartUpSnapshotWritesNothingAndAppliesNothingAtOnce) {
    const Settings initial{
        .overlay_opacity = 30, .start_with_windows = true, .minimize_to_tray = true};
    FakeEngine f(initial);
    SharedSettings s;
    static_cast<Settings&>(s) = initial;
    f.send(s);
    EXPECT_EQ(f.cycle(), (Calls{"manual.show(76)"}));
    f.now += std::chrono::hours(1);
    EXPECT_EQ(f.cycle(), Calls{});
    EXPECT_EQ(f.engine->time_to_save(), std::nullopt);
}

TEST(EngineCycle, TrayIsPolledFirstInEveryCycle) {
    FakeEngine f;
    f.send(settings());
    f.log.clear();
    f.engine->run_cycle();
    ASSERT_FALSE(f.log.calls.empty());
    EXPECT_EQ(f.log.calls.front(), "poll_tray");
}

TEST(EngineCycle, BurstIsProcessedInOrderThenOneTickWithTheLast) {
    FakeEngine f = settled();
    SharedSettings s;
    s.minimize_to_tray = true;
    s.overlay_opacity = 10;
    f.send(s);
    s.overlay_opacity = 20;
    f.send(s);  // unchanged persisted values: no save
    s.minimize_to_tray = false;
    s.overlay_opacity = 30;
    f.send(s);
    EXPECT_EQ(f.cycle(), (Calls{"manual.show(76)"}));
    EXPECT_EQ(f.engine->active().overlay_opacity, 30.0f);
}

TEST(EngineCycle, RegistrationFollowsOnlyStartWithWindowsAtOnce) {
    FakeEngine f = settled();
    SharedSettings s;
    s.start_with_windows = true;
    f.send(s);
    EXPECT_EQ(f.cycle(), (Calls{"registration.enable"}));
    s.minimize_to_tray = true;
    f.send(s);
    EXPECT_EQ(f.cycle(), Calls{});
    s.start_with_windows = false;
    f.send(s);
    EXPECT_EQ(f.cycle(), (Calls{"registration.disable"}));
}

TEST(EngineCycle, RescanComesFirstForItsSnapshot) {
    FakeEngine f = settled();
    SharedSettings s;
    s.rescan_ddc = true;
    s.force_apply = true;
    s.start_with_windows = true;
    f.send(s);
    const Calls calls = f.cycle();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "ddc.rescan");
    EXPECT_EQ(calls[1], "registration.enable");
}

TEST(EngineCycle, ApplyNowOnExactlyTheFourTriggers) {
    struct Case {
        const char* name;
        std::function<void(SharedSettings&)> before;  // the settled state
        std::function<void(SharedSettings&)> change;
        bool applies;
    };
    const std::vector<Case> cases = {
        {"method changes", [](auto&) {}, [](auto& s) { s.dim_mode = DimMode::DdcCi; }, true},
        {"force_apply", [](auto&) {}, [](auto& s) { s.force_apply = true; }, true},
        {"auto_ddc in DdcCi", [](auto& s) { s.dim_mode = DimMode::DdcCi; }, [](auto& s) { s.auto_ddc = true; }, true},
        {"auto_overlay in Overlay", [](auto&) {}, [](auto& s) { s.auto_overlay = true; }, true},
        {"auto_ddc in Overlay", [](auto&) {}, [](auto& s) { s.auto_ddc = true; }, false},
        {"auto_overlay in DdcCi", [](auto& s) { s.dim_mode = DimMode::DdcCi; }, [](auto& s) { s.auto_overlay = true; }, false},
        {"slider alone", [](auto&) {}, [](auto& s) { s.overlay_opacity = 0.5f; }, false},
        {"blue light alone", [](auto&) {}, [](auto& s) { s.blue_light_enabled = true; s.warmth_intensity = 50; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine f;
        SharedSettings s;
        c.before(s);
        f.send(s);
        f.cycle();
        f.cycle();
        c.change(s);
        f.send(s);
        const Calls calls = f.cycle();
        // The apply-now pass begins with the blue-light filter and always hides the overlay
        // that is not selected; a tick never hides an overlay that is already off.
        const auto has = [&](const char* call) {
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        };
        const bool applied = !calls.empty() && calls.front().starts_with("warmth.") &&
                             (has("auto.hide") || has("manual.hide"));
        EXPECT_EQ(applied, c.applies);
    }
}

TEST(EngineCycle, ApplyNowPassOrderForEachMethod) {
    {
        SCOPED_TRACE("manual overlay");
        FakeEngine f = settled();
        SharedSettings s;
        s.force_apply = true;
        s.overlay_opacity = 30;
        f.send(s);
        EXPECT_EQ(f.cycle(),
                  (Calls{"warmth.hide", "ddc.stand_down", "manual.show(76)", "auto.hide"}));
    }
    {
        SCOPED_TRACE("automatic overlay");
        FakeEngine f = settled();
        f.sampler->colour = {255, 255, 255};
        SharedSettings s;
        s.auto_overlay = true;
        f.send(s);
        EXPECT_EQ(f.cycle(), (Calls{"warmth.hide", "ddc.stand_down", "sample(1920x1080)",
                                    "auto.show(102)", "manual.hide", "sample(1920x1080)"}));
    }
    {
        SCOPED_TRACE("manual DDC/CI");
        FakeEngine f = settled();
        SharedSettings s;
        s.dim_mode = DimMode::DdcCi;
        s.ddc_brightness = 70;
        s.ddc_contrast = 55;
        f.send(s);
        EXPECT_EQ(f.cycle(), (Calls{"warmth.hide", "manual.hide", "auto.hide",
                                    "ddc.manual_apply_now(70,55)", "ddc.manual_tick(70,55)"}));
    }
    {
        SCOPED_TRACE("automatic DDC/CI");
        FakeEngine f = settled();
        SharedSettings s;
        s.dim_mode = DimMode::DdcCi;
        s.auto_ddc = true;
        f.send(s);
        EXPECT_EQ(f.cycle(), (Calls{"warmth.hide", "manual.hide", "auto.hide",
                                    "ddc.auto_apply_now(80,20)", "ddc.auto_tick(80,20)"}));
    }
}

TEST(EngineCycle, IdleCyclesWithoutAnAutomaticModeMakeNoPlatformCall) {
    FakeEngine f = settled();
    SharedSettings s;
    s.overlay_opacity = 30;
    s.blue_light_enabled = true;
    s.warmth_intensity = 50;
    s.force_apply = true;
    f.send(s);
    f.cycle();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(f.cycle(), Calls{});

    s.dim_mode = DimMode::DdcCi;
    f.send(s);
    f.cycle();
    // In DdcCi the manual controller is ticked; it alone decides whether the monitor is
    // written, and with unchanged targets it writes nothing.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(f.cycle(), Calls{"ddc.manual_tick(50,50)"});
}

TEST(EngineCycle, AutomaticOverlaySamplesEveryCycleAndCallsTheWindowOnlyOnChange) {
    FakeEngine f = settled();
    f.sampler->colour = {255, 255, 255};
    SharedSettings s;
    s.auto_overlay = true;
    f.send(s);
    f.cycle();
    EXPECT_EQ(f.cycle(), Calls{"sample(1920x1080)"});
    f.sampler->colour = {0, 0, 0};
    EXPECT_EQ(f.cycle(), (Calls{"sample(1920x1080)", "auto.hide"}));
    EXPECT_TRUE(f.engine->follows_picture());
}

TEST(EngineCycle, SwitchingSubModeLeavesOnlyTheSelectedOverlayVisible) {
    FakeEngine f = settled();
    f.sampler->colour = {255, 255, 255};
    SharedSettings s;
    s.overlay_opacity = 30;
    s.auto_overlay = true;
    f.send(s);
    f.cycle();
    EXPECT_TRUE(f.automatic->visible);
    EXPECT_FALSE(f.manual->visible);
    s.auto_overlay = false;
    f.send(s);
    f.cycle();
    EXPECT_FALSE(f.automatic->visible);
    EXPECT_TRUE(f.manual->visible);
    EXPECT_EQ(f.manual->alpha, 76);
}

TEST(EngineCycle, SliderOfTheOtherMethodChangesNothing) {
    FakeEngine f = settled();
    SharedSettings s;
    s.ddc_dark_level = 10;
    s.ddc_brightness = 99;
    f.send(s);
    EXPECT_EQ(f.cycle(), Calls{});
}

TEST(EngineCycle, TheSystemsNoticesReachTheMonitors) {
    struct Case {
        const char* name;
        void (DimmerEngine::*notice)();
        const char* heard;
    };
    const Case cases[] = {
        {"screens changed", &DimmerEngine::screens_changed, "ddc.displays_changed"},
        {"a device came or went", &DimmerEngine::devices_changed, "ddc.displays_changed"},
        {"resumed", &DimmerEngine::resumed, "ddc.monitors_woke"},
        {"the display came on", &DimmerEngine::monitors_woke, "ddc.monitors_woke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine f = settled();
        f.log.clear();
        ((*f.engine).*c.notice)();
        EXPECT_EQ(f.log.calls, Calls{c.heard});
    }
}

TEST(EngineCycle, TheMonitorsToLeaveOutFollowTheSettingsOnlyWhenTheyChange) {
    FakeEngine f(Settings{.ddc_excluded_monitors = {"path:y"}});
    EXPECT_EQ(f.ddc->excluded, Calls{"path:y"});  // the start-up settings
    SharedSettings s;
    s.ddc_excluded_monitors = {"path:y"};
    f.send(s);
    EXPECT_EQ(f.cycle(), (Calls{"manual.hide"}));
    s.ddc_excluded_monitors = {"edid:AAA-0001-00000001", "path:x"};
    f.send(s);
    s.overlay_opacity = 30;  // the same list again with another change
    f.send(s);
    EXPECT_EQ(f.cycle(),
              (Calls{"ddc.set_excluded(edid:AAA-0001-00000001,path:x)", "manual.show(76)"}));
    s.ddc_excluded_monitors.clear();
    f.send(s);
    EXPECT_EQ(f.cycle(), (Calls{"ddc.set_excluded()"}));
}

TEST(EngineCycle, KeepsCyclingWhileTheMonitorsBrightnessIsOnItsWay) {
    FakeEngine f = settled();
    f.ddc->settling_now = true;
    EXPECT_FALSE(f.engine->follows_picture());  // the overlay is in use: the monitors rest
    SharedSettings s;
    s.dim_mode = DimMode::DdcCi;
    f.send(s);
    f.cycle();
    EXPECT_TRUE(f.engine->follows_picture());
    f.ddc->settling_now = false;
    EXPECT_FALSE(f.engine->follows_picture());
}
