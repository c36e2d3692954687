// Each monitor at its own level: what the settings ask of each dimming window and each DDC/CI
// monitor, and the engine handing it out.
#include <gtest/gtest.h>

#include "engine/monitor_plan.h"
#include "support/engine_fakes.h"

namespace {

// The two areas share the edge x = 1280 without overlapping, so a display can be told from the
// other by its rectangle alone.
const ScreenRect LEFT{0, 0, 1280, 800};
const ScreenRect RIGHT{1280, 0, 2304, 768};

// Key and name are the same text, and the other fields keep their defaults; a test that needs a
// device path sets it afterwards.
MonitorReport ddc_monitor(const std::string& key) {
    MonitorReport m;
    m.key = key;
    m.name = key;
    return m;
}

// Display 1 answers DDC/CI (its monitor "ddc-a"), display 2 does not.
std::vector<DisplayInfo> two_displays() {
    // The fourth field is the key that monitor_levels entries are looked up by. Display 1 carries
    // the key of its DDC/CI monitor, while display 2, with an empty monitor list, goes by
    // "path:b".
    std::vector<DisplayInfo> d(2);
    d[0] = {1, "A", {ddc_monitor("ddc-a")}, "ddc-a", LEFT, true};
    d[1] = {2, "B", {}, "path:b", RIGHT, false};
    return d;
}

// Puts a on "ddc-a" and b on "path:b", in the level slot that the mode reads. The shared values 5
// and 70 differ from the levels the cases pass in, so a wrong fall back to them shows up in the
// result.
Settings per_monitor(DimMode mode, float a, float b) {
    Settings s;
    s.dim_mode = mode;
    s.same_level = false;
    s.overlay_opacity = 5;
    s.ddc_brightness = 70;
    if (mode == DimMode::Overlay) {
        s.monitor_levels = {{"ddc-a", a, 50, 50}, {"path:b", b, 50, 50}};
    } else {
        // The contrasts 40 and 60 differ so that a target which took the other display's entry can
        // be noticed.
        s.monitor_levels = {{"ddc-a", 0, a, 40}, {"path:b", 0, b, 60}};
    }
    return s;
}

}  // namespace

TEST(MonitorPlan, EachMonitorsOverlayAndDdcTargets) {
    // The targets are computed in overlay mode as well: the first case expects overlays of 40 and
    // still a DDC/CI brightness of 0, because -50 is held at the monitor's minimum.
    Settings shared;
    shared.overlay_opacity = 40;
    shared.ddc_brightness = -50;
    shared.ddc_contrast = 30;
    Settings shared_below = shared;
    shared_below.dim_mode = DimMode::DdcCi;
    shared_below.below_minimum = true;
    Settings ddc_on_range = per_monitor(DimMode::DdcCi, 30, 60);
    // The overlay cap is 90 percent. At -50 the DDC/CI monitor sits at 0 and its overlay gets
    // 50/100 of the cap, 45. The other display spreads the cap over the whole span from 100 down
    // to -100: 150/200 of 90 is 67.5.
    Settings below = per_monitor(DimMode::DdcCi, -50, -50);
    below.below_minimum = true;
    // At 50 the monitor can do the dimming itself, so its overlay stays at 0. The display without
    // DDC/CI is 50 below the top of a span of 200: 50/200 of 90 is 22.5.
    Settings above = per_monitor(DimMode::DdcCi, 50, 50);
    above.below_minimum = true;
    struct Case {
        const char* what;
        Settings settings;
        std::vector<float> percents;  // by window: left, right
        float ddc_brightness;         // what monitor "ddc-a" is asked for
    };
    const Case cases[] = {
        {"one level for all", shared, {40, 40}, 0},
        {"overlay, each its own", per_monitor(DimMode::Overlay, 10, 60), {10, 60}, 50},
        {"a monitor seen for the first time takes the shared level",
         [] {
             Settings s = per_monitor(DimMode::Overlay, 10, 60);
             s.monitor_levels.pop_back();
             return s;
         }(),
         {10, 5},
         50},
        {"DDC/CI on the monitors' own range: no overlay", ddc_on_range, {0, 0}, 30},
        {"below the minimum: the DDC/CI monitor at 0, its overlay halfway to the cap; "
         "the other by the overlay alone on the whole scale",
         below,
         {45, 67.5f},
         0},
        {"above the minimum: the DDC/CI monitor's own, no overlay; the other a quarter",
         above,
         {0, 22.5f},
         50},
        {"shared, below the minimum", shared_below, {45, 67.5f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The system lists the displays in another order than the windows: matched by place.
        std::vector<DisplayInfo> displays = two_displays();
        std::swap(displays[0], displays[1]);
        const auto percents = manual_overlay_percents(c.settings, displays, {LEFT, RIGHT});
        ASSERT_EQ(percents.size(), 2u);
        EXPECT_FLOAT_EQ(percents[0], c.percents[0]);
        EXPECT_FLOAT_EQ(percents[1], c.percents[1]);
        const auto targets = ddc_monitor_targets(c.settings, displays, {LEFT, RIGHT});
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0].key, "ddc-a");
        EXPECT_EQ(targets[0].brightness, c.ddc_brightness);
        // The picture counts in the list of window rectangles, not in the display list: after the
        // swap "ddc-a" belongs to displays[1], yet its picture is 0, the place of LEFT.
        EXPECT_EQ(targets[0].picture, std::optional<std::size_t>(0));
    }
}

// The added monitor has no monitor_levels entry under its own key "clone". It gets 33 and contrast
// 40 through the key of its display, "ddc-a".
TEST(MonitorPlan, EveryDdcMonitorBehindOneDisplaySharesItsLevel) {
    std::vector<DisplayInfo> displays = two_displays();
    displays[0].ddc_monitors.push_back(ddc_monitor("clone"));
    const auto targets =
        ddc_monitor_targets(per_monitor(DimMode::DdcCi, 33, 60), displays, {LEFT, RIGHT});
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1].key, "clone");
    EXPECT_EQ(targets[1].brightness, 33);
    EXPECT_EQ(targets[1].contrast, 40);
}

namespace {

// One dimming window per monitor, as the engine drives them.
class FakeWindows final : public MonitorDimming {
  public:
    void show_with_alpha(std::uint8_t alpha) override { shown = {alpha, alpha}; }
    void hide() override { shown = {std::nullopt, std::nullopt}; }
    void show_monitor_with_alpha(std::size_t m, std::uint8_t alpha) override {
        shown.at(m) = alpha;
    }
    void hide_monitor(std::size_t m) override { shown.at(m).reset(); }
    // One slot per window, left then right; an empty slot means hidden. Access goes through at(),
    // so an index past the second window throws instead of writing out of bounds.
    std::vector<std::optional<std::uint8_t>> shown{std::nullopt, std::nullopt};
};

// Runs a real DimmerEngine on fake parts, with every cycle driven from the test. The engine's
// callbacks hold this, so the object has to stay where it was built.
struct TwoMonitorEngine {
    CallLog log;
    std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
    // Points into an object the engine owns, so it is valid only as long as the engine lives.
    FakeDdcControl* ddc = nullptr;
    SettingsSender sender;
    std::unique_ptr<DimmerEngine> engine;
    std::vector<SystemDisplay> system{{R"(\\.\DISPLAY1)", true, {}, LEFT},
                                      {R"(\\.\DISPLAY2)", false, {}, RIGHT}};
    std::vector<std::vector<DisplayInfo>> told;  // each list the window heard

    explicit TwoMonitorEngine(const Settings& initial) {
        auto [tx, rx] = make_channel<SharedSettings>();
        sender = tx;
        EngineParts parts;
        auto sampler = std::make_unique<FakeSampler>(log);
        parts.capture_area = std::make_unique<CaptureArea>(1280, 800, std::vector{LEFT, RIGHT});
        parts.manual_overlay = std::make_unique<ManualOverlay>(windows);
        // Takes raw pointers to the sampler and the capture area, so it must come before the
        // sampler is moved into parts. Moving a unique_ptr leaves the pointee in place, and both
        // pointers stay good.
        parts.auto_overlay = std::make_unique<AutoOverlay>(
            windows, SceneSampler{sampler.get(), parts.capture_area.get()});
        parts.sampler = std::move(sampler);
        parts.warmth_filter =
            std::make_unique<WarmthFilter>(std::make_unique<FakeSurface>(log, "warmth"));
        auto fake_ddc = std::make_unique<FakeDdcControl>(log);
        ddc = fake_ddc.get();
        parts.ddc = std::move(fake_ddc);
        parts.registration = std::make_unique<FakeRegistration>(log);
        // Returns the list as it is at the time of the call, so a test can plug or unplug a
        // display by editing system.
        parts.system_displays = [this] { return system; };
        parts.report = [this](const EngineReport& r) {
            if (const auto* found = std::get_if<DisplaysFound>(&r)) told.push_back(found->displays);
        };
        engine = std::make_unique<DimmerEngine>(std::move(parts), std::move(rx), initial);
        engine->start();
    }
    void apply(const Settings& s, bool paused = false) {
        SharedSettings snapshot;
        // Assigns only the Settings part of the snapshot; paused is a field of its own and is set
        // separately.
        static_cast<Settings&>(snapshot) = s;
        snapshot.paused = paused;
        sender.send(snapshot);
        engine->run_cycle();
    }
};

using Shown = std::vector<std::optional<std::uint8_t>>;

}  // namespace

TEST(MonitorLevels, TheEngineGivesEachMonitorItsOwnWindowAlphaAndDdcTargets) {
    // Display 2 is remembered by the name of its display (no EDID, no path here).
    const std::string b = R"(display:\\.\DISPLAY2)";
    // These keys must match what the engine derives from the system's display names, or the levels
    // below would not be found and the shared 20 would apply.
    const std::string a = R"(display:\\.\DISPLAY1)";
    Settings s;
    s.same_level = false;
    s.overlay_opacity = 20;
    s.monitor_levels = {{a, 10, 50, 50}, {b, 60, 50, 50}};
    TwoMonitorEngine e(s);
    // No cycle has been run by the test yet: start() has already put the first settings on the
    // windows.
    EXPECT_EQ(e.windows->shown, (Shown{opacity_to_alpha(10), opacity_to_alpha(60)}));

    // One monitor's slider moves that monitor's window alone.
    s.monitor_levels[1].overlay_opacity = 61;
    e.apply(s);
    EXPECT_EQ(e.windows->shown, (Shown{opacity_to_alpha(10), opacity_to_alpha(61)}));

    // Same level again: the shared opacity everywhere.
    s.same_level = true;
    e.apply(s);
    EXPECT_EQ(e.windows->shown, (Shown{opacity_to_alpha(20), opacity_to_alpha(20)}));

    // DDC/CI answers on display 2; below the minimum there, display 1 (no DDC/CI) on the
    // overlay's whole scale.
    auto list = std::vector<MonitorReport>{ddc_monitor("edid:B")};
    // The device path begins with the name of display 2, which ties the monitor to that display.
    // From then on the display goes by "edid:B" and its level is stored under that key.
    list[0].device_path = R"(\\.\DISPLAY2\Monitor0)";
    e.ddc->fresh_list = list;
    s.dim_mode = DimMode::DdcCi;
    s.below_minimum = true;
    s.same_level = false;
    s.monitor_levels = {{a, 0, 100, 50}, {"edid:B", 0, -50, 40}};
    e.apply(s);
    // One list from the start and one now, since display 2 changed its key when its monitor
    // answered.
    ASSERT_EQ(e.told.size(), 2u);
    EXPECT_EQ(e.told.back()[1].key, "edid:B");
    // Display 1 is at 100, the top of the scale, so its overlay works out at 0 and the window is
    // hidden rather than shown with alpha 0. Display 2 at -50 gets half of the cap, 45.
    EXPECT_EQ(e.windows->shown, (Shown{std::nullopt, opacity_to_alpha(45)}));
    ASSERT_EQ(e.ddc->targets.size(), 1u);
    // Brightness -50 is sent as 0, contrast 40 is passed on, and the last 1 is the place of RIGHT
    // among the windows.
    EXPECT_EQ(e.ddc->targets[0], (DdcMonitorTarget{"edid:B", 0, 40, 1}));

    // Paused: everything undimmed, every monitor at full brightness.
    e.apply(s, true);
    EXPECT_EQ(e.windows->shown, (Shown{std::nullopt, std::nullopt}));
    EXPECT_EQ(e.ddc->targets[0].brightness, 100);

    // Back on the monitors' own range: the overlays go.
    s.below_minimum = false;
    s.monitor_levels[1].ddc_brightness = 20;
    // Leaving out the second argument also ends the pause, so the brightness goes from 100 to the
    // monitor's own 20.
    e.apply(s);
    EXPECT_EQ(e.windows->shown, (Shown{std::nullopt, std::nullopt}));
    EXPECT_EQ(e.ddc->targets[0].brightness, 20);
}

TEST(MonitorLevels, TheDisplaysAreToldOnlyWhenTheyChange) {
    TwoMonitorEngine e(Settings{});
    ASSERT_EQ(e.told.size(), 1u);
    EXPECT_EQ(e.told[0].size(), 2u);
    e.engine->run_cycle();
    EXPECT_EQ(e.told.size(), 1u);
    // Nothing tells the engine of this edit by itself; screens_changed() announces it and the next
    // cycle reports the shorter list.
    e.system.pop_back();
    e.engine->screens_changed();
    e.engine->run_cycle();
    ASSERT_EQ(e.told.size(), 2u);
    EXPECT_EQ(e.told[1].size(), 1u);
}
