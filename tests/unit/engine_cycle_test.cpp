/*
 * Runs the engine against fakes that log each platform call as text, and compares the calls of one
 * cycle with an expected list, order included. A test sends snapshots of the settings, calls
 * cycle() and reads what it returns. Time stands still unless a test moves f.now, which makes
 * saves and rest limits exact. Two kinds of work can share a cycle: an apply-now pass after
 * certain changes, and the ordinary tick that follows it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/engine_fakes.h"

using Calls = std::vector<std::string>;

namespace {

// An engine that has taken the start-up snapshot and settled, with the log cleared.
FakeEngine settled() {
    FakeEngine f;
    // The default snapshot equals the engine's starting settings, so it counts as no change. The
    // cycle uses up the first tick's dimming.hide, which would otherwise turn up in the expected
    // lists of the tests.
    f.send(SharedSettings{});
    f.cycle();
    return f;
}

}  // namespace

// At opacity 0 the first tick still hides the window once, whatever state it was in; from then on
// the state is known and a second cycle has nothing to do.
TEST(EngineCycle, FirstTickHidesTheManualOverlayBeforeAnySnapshot) {
    FakeEngine f;
    EXPECT_EQ(f.cycle(), (Calls{"dimming.hide"}));
    EXPECT_EQ(f.cycle(), Calls{});
}

TEST(EngineCycle, StartUpSnapshotWritesNothingAndAppliesNothingAtOnce) {
    const Settings initial{
        .overlay_opacity = 30, .start_with_windows = true, .minimize_to_tray = true};
    FakeEngine f(initial);
    SharedSettings s;
    // Assigns through the base class, so whatever SharedSettings adds to Settings keeps its
    // default.
    static_cast<Settings&>(s) = initial;
    f.send(s);
    // 30 % of 255 is 76.5, shown as alpha 76. The list has no registration.enable although
    // start_with_windows is on, because the snapshot brings no change from the initial settings.
    EXPECT_EQ(f.cycle(), (Calls{"dimming.show(76)"}));
    // An hour is far beyond the delay before saving, so a save wrongly planned at start-up would
    // have come due by now.
    f.now += std::chrono::hours(1);
    EXPECT_EQ(f.cycle(), Calls{});
    EXPECT_EQ(f.engine->time_to_save(), std::nullopt);
}

// Three snapshots wait for one cycle. The opacities 10 and 20 must not reach the window, since the
// tick runs once, after the last snapshot, and shows 30.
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
    EXPECT_EQ(f.cycle(), (Calls{"dimming.show(76)"}));
    EXPECT_EQ(f.engine->active().overlay_opacity, 30.0f);
}

// The registration is called when start_with_windows itself changes, in the same cycle and in both
// directions. A change of minimize_to_tray beside it makes no call.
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

// One snapshot asks for three things at once, and the rescan has to be the first to run. The calls
// that force_apply adds after the first two are left unchecked here.
TEST(EngineCycle, RescanComesFirstForItsSnapshot) {
    FakeEngine f = settled();
    SharedSettings s;
    s.rescan_ddc = true;
    s.force_apply = true;
    s.start_with_windows = true;
    f.send(s);
    const Calls calls = f.cycle();
    // Guards the two index accesses below.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "ddc.rescan");
    EXPECT_EQ(calls[1], "registration.enable");
}

// The triggers are a change of method, force_apply, and turning on the automatic flag that belongs
// to the method in use. The same flag for the other method must not trigger, nor a level alone,
// which the tick takes care of.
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
        {"auto_ddc in DdcCi", [](auto& s) { s.dim_mode = DimMode::DdcCi; },
         [](auto& s) { s.auto_ddc = true; }, true},
        {"auto_overlay in Overlay", [](auto&) {}, [](auto& s) { s.auto_overlay = true; }, true},
        {"auto_ddc in Overlay", [](auto&) {}, [](auto& s) { s.auto_ddc = true; }, false},
        {"auto_overlay in DdcCi", [](auto& s) { s.dim_mode = DimMode::DdcCi; },
         [](auto& s) { s.auto_overlay = true; }, false},
        {"slider alone", [](auto&) {}, [](auto& s) { s.overlay_opacity = 0.5f; }, false},
        {"blue light alone", [](auto&) {},
         [](auto& s) {
             s.blue_light_enabled = true;
             s.warmth_intensity = 50;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine f;
        SharedSettings s;
        c.before(s);
        f.send(s);
        // A case that starts in DDC/CI has an apply-now pass of its own from changing the method;
        // these cycles use it up, so the calls read below belong to the tested change.
        f.cycle();
        f.cycle();
        c.change(s);
        f.send(s);
        const Calls calls = f.cycle();
        // The apply-now pass begins with the blue-light filter and always turns off the
        // overlay that is not selected; a tick never turns off an overlay that is already off.
        const auto has = [&](const char* call) {
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        };
        // Both signs are needed: the blue-light case also begins with a warmth call, but has no
        // dimming.hide. The second sign holds because the applying cases leave no overlay to show;
        // with an opacity of 30 the pass would show the window and not hide it.
        const bool applied =
            !calls.empty() && calls.front().starts_with("warmth.") && has("dimming.hide");
        EXPECT_EQ(applied, c.applies);
    }
}

// The pass goes from the warm filter to the method not selected and then to the selected one, so
// that one lets go before the other takes over. The ordinary tick runs in the same cycle and adds
// its own calls at the end.
TEST(EngineCycle, ApplyNowPassOrderForEachMethod) {
    {
        SCOPED_TRACE("manual overlay");
        FakeEngine f = settled();
        SharedSettings s;
        s.force_apply = true;
        s.overlay_opacity = 30;
        f.send(s);
        // The overlay not selected lets go of the one window without touching it; the one
        // selected shows: the window is never hidden only to be shown again.
        EXPECT_EQ(f.cycle(), (Calls{"warmth.hide", "ddc.stand_down", "dimming.show(76)"}));
    }
    {
        SCOPED_TRACE("automatic overlay");
        FakeEngine f = settled();
        f.sampler->colour = {255, 255, 255};
        SharedSettings s;
        s.auto_overlay = true;
        f.send(s);
        // White calls for the default bright level of 40, and 40 % of 255 is 102. The picture is
        // sampled twice, once for the pass and once for the tick, and the second sample changes
        // nothing, so the window is called once.
        EXPECT_EQ(f.cycle(), (Calls{"warmth.hide", "ddc.stand_down", "sample(1920x1080)",
                                    "dimming.show(102)", "sample(1920x1080)"}));
    }
    {
        SCOPED_TRACE("manual DDC/CI");
        FakeEngine f = settled();
        SharedSettings s;
        s.dim_mode = DimMode::DdcCi;
        s.ddc_brightness = 70;
        s.ddc_contrast = 55;
        f.send(s);
        // With DDC/CI, the window is hidden once.
        EXPECT_EQ(f.cycle(), (Calls{"warmth.hide", "dimming.hide", "ddc.manual_apply_now(70,55)",
                                    "ddc.manual_tick(70,55)"}));
    }
    {
        SCOPED_TRACE("automatic DDC/CI");
        FakeEngine f = settled();
        SharedSettings s;
        s.dim_mode = DimMode::DdcCi;
        s.auto_ddc = true;
        f.send(s);
        // 80 and 20 are the default dark and bright levels. The apply-now call comes first and the
        // tick repeats the same targets.
        EXPECT_EQ(f.cycle(), (Calls{"warmth.hide", "dimming.hide", "ddc.auto_apply_now(80,20)",
                                    "ddc.auto_tick(80,20)"}));
    }
}

// Repeating the cycle a hundred times shows that an unchanged state stays quiet, and that the
// result does not depend on which cycle is looked at.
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

// The first cycle after the switch is left unread because it holds the apply-now pass. Then the
// same white gives a sample and no window call, and black gives the default dark level of 0, which
// hides the window.
TEST(EngineCycle, AutomaticOverlaySamplesEveryCycleAndCallsTheWindowOnlyOnChange) {
    FakeEngine f = settled();
    f.sampler->colour = {255, 255, 255};
    SharedSettings s;
    s.auto_overlay = true;
    f.send(s);
    f.cycle();
    EXPECT_EQ(f.cycle(), Calls{"sample(1920x1080)"});
    f.sampler->colour = {0, 0, 0};
    EXPECT_EQ(f.cycle(), (Calls{"sample(1920x1080)", "dimming.hide"}));
    EXPECT_TRUE(f.engine->follows_picture());
}

// The manual and the automatic overlay share one window, so what one believes it last showed can
// be outdated once the other has used it. An overlay that skipped a call because of such a memory
// would leave the wrong alpha on the screen.
TEST(EngineCycle, TheOneDimmingWindowShowsWhatTheSelectedOverlayWantsAfterEverySwitch) {
    // Each step selects a method and sub-mode; the window must then show the selected
    // overlay's alpha (0: hidden), however the step before left it.
    struct Step {
        const char* name;
        DimMode mode;
        bool auto_overlay;
        float opacity;
        Rgb picture;
        int alpha;
    };
    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    // The order matters, since each step starts from the window the one before left. Manual 30 has
    // to come back to 76 both after 102 and after a hidden window, and automatic gives 102 over
    // white with the opacity at 30 or at 0, because it does not use that level.
    const Step steps[] = {
        {"manual 30", DimMode::Overlay, false, 30, white, 76},
        {"automatic over white", DimMode::Overlay, true, 30, white, 102},
        {"back to manual", DimMode::Overlay, false, 30, white, 76},
        {"automatic over black", DimMode::Overlay, true, 30, black, 0},
        {"manual again", DimMode::Overlay, false, 30, black, 76},
        {"DDC/CI", DimMode::DdcCi, false, 30, white, 0},
        {"automatic from DDC/CI", DimMode::Overlay, true, 30, white, 102},
        {"manual 0", DimMode::Overlay, false, 0, white, 0},
        {"automatic again", DimMode::Overlay, true, 0, white, 102},
        {"DDC/CI from automatic", DimMode::DdcCi, true, 0, white, 0},
    };
    // Engine and settings live across all steps; a fresh engine per step would lose the leftover
    // state this test is about.
    FakeEngine f = settled();
    SharedSettings s;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        s.dim_mode = step.mode;
        s.auto_overlay = step.auto_overlay;
        s.overlay_opacity = step.opacity;
        f.sampler->colour = step.picture;
        f.send(s);
        f.cycle();
        f.cycle();  // the ticks after the switch leave it so
        EXPECT_EQ(f.dimming->visible, step.alpha != 0);
        // For a hidden window the alpha is not compared, as visible already says all that counts.
        if (step.alpha != 0) {
            EXPECT_EQ(f.dimming->alpha, step.alpha);
        }
        // The mode is tested before auto_overlay because the last step has both DDC/CI and
        // auto_overlay set, and there the method decides: no sample is taken.
        const Calls settled_cycle = step.mode == DimMode::DdcCi ? Calls{"ddc.manual_tick(50,50)"}
                                    : step.auto_overlay         ? Calls{"sample(1920x1080)"}
                                                                : Calls{};
        EXPECT_EQ(f.cycle(), settled_cycle) << "a settled cycle touches no window";
    }
}

// rest_limit gives the nearest thing the engine has to wake for: the sampler's next look in an
// automatic mode or a pending save in any mode. Nothing means it may rest until something arrives.
TEST(EngineCycle, RestsOnlyAsLongAsTheSelectedModeAllows) {
    struct Case {
        const char* name;
        DimMode mode;
        bool automatic;
        bool limited;  // by the sampler's pace
    };
    const Case cases[] = {
        {"manual overlay", DimMode::Overlay, false, false},
        {"automatic overlay", DimMode::Overlay, true, true},
        {"manual DDC/CI", DimMode::DdcCi, false, false},
        {"automatic DDC/CI", DimMode::DdcCi, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine f = settled();
        f.sampler->look_again = std::chrono::milliseconds(100);
        SharedSettings s;
        s.dim_mode = c.mode;
        s.auto_overlay = c.automatic;
        s.auto_ddc = c.automatic;
        // Any saved setting would do; this one plans a save without changing what the cases
        // compare. The sampler's 100 ms come before the save and win, while a manual mode waits
        // for the save.
        s.ddc_warning_acknowledged = true;  // a change to be saved in every case
        f.send(s);
        f.cycle();
        // Until the change is saved, a second from now, the rest ends in time for the save.
        EXPECT_EQ(f.engine->rest_limit(),
                  std::chrono::milliseconds(c.limited ? 100 : settle_before_saving.count()));
        // Moving the clock to the due time and cycling once makes the save happen, which takes its
        // limit away and leaves the sampler's alone.
        f.now += settle_before_saving;
        f.cycle();
        EXPECT_EQ(f.engine->rest_limit(),
                  c.limited ? std::optional(std::chrono::milliseconds(100)) : std::nullopt);
        // A sampler that watches the picture itself sets no limit in any mode.
        f.sampler->look_again.reset();
        EXPECT_EQ(f.engine->rest_limit(), std::nullopt);
    }
}

// The sampler is told to rest when automatic work ends, not when it moves from the overlay to
// DDC/CI, since the picture is still needed there. The call must come once and last, as a sample
// after it would start the watching again.
TEST(EngineCycle, LeavingTheAutomaticModesLetsTheSamplerRestOnce) {
    FakeEngine f = settled();
    SharedSettings s;
    s.auto_overlay = true;
    f.send(s);
    f.cycle();
    s.dim_mode = DimMode::DdcCi;
    s.auto_ddc = true;  // from one automatic mode to the other: still watching
    f.send(s);
    EXPECT_EQ(std::count(f.log.calls.begin(), f.log.calls.end(), "sampler.rest"), 0);
    const Calls to_other = f.cycle();
    EXPECT_EQ(std::count(to_other.begin(), to_other.end(), "sampler.rest"), 0);
    // auto_overlay is still on here, but with DDC/CI selected it does not keep the sampler busy.
    s.auto_ddc = false;
    f.send(s);
    const Calls to_manual = f.cycle();
    ASSERT_FALSE(to_manual.empty());
    EXPECT_EQ(to_manual.back(), "sampler.rest");  // after the cycle's last sample
    EXPECT_EQ(std::count(to_manual.begin(), to_manual.end(), "sampler.rest"), 1);
    EXPECT_EQ(f.cycle(), Calls{"ddc.manual_tick(50,50)"});
}

// One automatic and one manual DDC/CI level change while the overlay is selected, and neither may
// cause a call.
TEST(EngineCycle, SliderOfTheOtherMethodChangesNothing) {
    FakeEngine f = settled();
    SharedSettings s;
    s.ddc_dark_level = 10;
    s.ddc_brightness = 99;
    f.send(s);
    EXPECT_EQ(f.cycle(), Calls{});
}

// A notice is passed on at once, without waiting for a cycle: the log is read straight after the
// call. Screens and devices lead to one reaction, resuming and the display coming on to another.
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

// The engine hands over the list when it is built and again when a snapshot differs from the one
// before. The first snapshot repeats the initial list, so its cycle shows nothing but the first
// tick's hide.
TEST(EngineCycle, TheMonitorsToLeaveOutFollowTheSettingsOnlyWhenTheyChange) {
    FakeEngine f(Settings{.ddc_excluded_monitors = {"path:y"}});
    EXPECT_EQ(f.ddc->excluded, Calls{"path:y"});  // the start-up settings
    SharedSettings s;
    s.ddc_excluded_monitors = {"path:y"};
    f.send(s);
    EXPECT_EQ(f.cycle(), (Calls{"dimming.hide"}));
    s.ddc_excluded_monitors = {"edid:AAA-0001-00000001", "path:x"};
    f.send(s);
    // Two snapshots in one cycle carry the same new list, and the monitors must hear of it once.
    s.overlay_opacity = 30;  // the same list again with another change
    f.send(s);
    EXPECT_EQ(f.cycle(),
              (Calls{"ddc.set_excluded(edid:AAA-0001-00000001,path:x)", "dimming.show(76)"}));
    // An empty list is a change like any other and has to be passed on, or the monitors left out
    // before would stay out.
    s.ddc_excluded_monitors.clear();
    f.send(s);
    EXPECT_EQ(f.cycle(), (Calls{"ddc.set_excluded()"}));
}

// Automatic DDC/CI can need cycles although the picture stands still, because the brightness moves
// to its target over time. The other two limits, sampler and save, are removed first so that the
// settling pace is the one left to see.
TEST(EngineCycle, KeepsCyclingWhileTheMonitorsBrightnessIsOnItsWay) {
    FakeEngine f = settled();
    f.sampler->look_again.reset();  // a sampler that watches the picture itself
    SharedSettings s;
    s.dim_mode = DimMode::DdcCi;
    s.auto_ddc = true;
    f.send(s);
    f.cycle();
    f.now += settle_before_saving;
    f.cycle();  // the change is saved: nothing else bounds the rest
    EXPECT_EQ(f.engine->rest_limit(), std::nullopt);
    // On its way, the brightness needs cycles however still the picture.
    f.ddc->settling_now = true;
    EXPECT_EQ(f.engine->rest_limit(), ddc_settling_pace);
    f.ddc->settling_now = false;
    EXPECT_EQ(f.engine->rest_limit(), std::nullopt);
}

// A pause is applied like a change of method: the pass runs in full, with nothing shown. For
// DDC/CI that means brightness 100 with the contrast kept, sent as a manual level even from
// automatic mode, which also lets the sampler rest. Resuming applies the stored settings again.
TEST(EngineCycle, APauseTakesEverythingOffAndResumingPutsItBackWithoutASave) {
    struct Case {
        const char* name;
        std::function<void(SharedSettings&)> set;
        Calls paused;
        Calls resumed;
    };
    const std::vector<Case> cases = {
        {"manual overlay with the warm tint",
         [](SharedSettings& s) {
             s.overlay_opacity = 30;
             s.blue_light_enabled = true;
             s.warmth_intensity = 50;
         },
         {"warmth.hide", "ddc.stand_down", "dimming.hide"},
         {"warmth.show(3)", "ddc.stand_down", "dimming.show(76)"}},
        {"automatic overlay: the picture is no longer watched",
         [](SharedSettings& s) { s.auto_overlay = true; },
         {"warmth.hide", "ddc.stand_down", "dimming.hide", "sampler.rest"},
         {"warmth.hide", "ddc.stand_down", "sample(1920x1080)", "dimming.show(102)",
          "sample(1920x1080)"}},
        {"DDC/CI by hand: the monitors at full brightness",
         [](SharedSettings& s) {
             s.dim_mode = DimMode::DdcCi;
             s.ddc_brightness = 30;
             s.ddc_contrast = 60;
         },
         {"warmth.hide", "dimming.hide", "ddc.manual_apply_now(100,60)", "ddc.manual_tick(100,60)"},
         {"warmth.hide", "dimming.hide", "ddc.manual_apply_now(30,60)", "ddc.manual_tick(30,60)"}},
        {"automatic DDC/CI: the monitors at full brightness",
         [](SharedSettings& s) {
             s.dim_mode = DimMode::DdcCi;
             s.auto_ddc = true;
         },
         {"warmth.hide", "dimming.hide", "ddc.manual_apply_now(100,50)", "ddc.manual_tick(100,50)",
          "sampler.rest"},
         {"warmth.hide", "dimming.hide", "ddc.auto_apply_now(80,20)", "ddc.auto_tick(80,20)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine f = settled();
        f.sampler->colour = {255, 255, 255};
        SharedSettings s;
        c.set(s);
        // Forces the case's state onto the fakes before the pause, so the lists after it start
        // from a known picture.
        s.force_apply = true;
        f.send(s);
        f.cycle();
        f.now += std::chrono::hours(1);
        f.cycle();  // saved
        // The setup itself may be saved, so its saves are counted here and the pause is measured
        // against that number.
        const std::size_t saves = f.saves.size();

        // The pause alone is enough to apply at once, with no force from the window.
        s.force_apply = false;
        s.paused = true;
        f.send(s);
        EXPECT_EQ(f.cycle(), c.paused);
        // Paused, the engine must not follow the picture even where the settings still have an
        // automatic mode on.
        EXPECT_FALSE(f.engine->follows_picture());
        EXPECT_EQ(f.engine->active().paused, true);

        s.paused = false;
        f.send(s);
        EXPECT_EQ(f.cycle(), c.resumed);
        // Gives a save that the pause or the resume might have planned time to come due before the
        // count is compared.
        f.now += std::chrono::hours(1);
        f.cycle();
        EXPECT_EQ(f.saves.size(), saves);  // a pause is not for the file
    }
}

// The file keeps the settings as they are under the pause (which it never sees).
TEST(EngineCycle, SettingsChangedWhilePausedAreSaved) {
    FakeEngine f = settled();
    SharedSettings s;
    s.paused = true;
    s.overlay_opacity = 35;
    f.send(s);
    f.cycle();
    f.now += std::chrono::hours(1);
    f.cycle();
    // One save is expected for the whole test, and the check also guards the index below.
    ASSERT_EQ(f.saves.size(), 1u);
    // The saved opacity is the user's 35, not the 0 that a pause shows; saving the shown settings
    // would lose the level for the next start.
    EXPECT_EQ(f.saves[0], static_cast<const Settings&>(s));
    EXPECT_EQ(f.saves[0].overlay_opacity, 35.0f);
}
