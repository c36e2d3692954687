#include <gtest/gtest.h>

#include "support/engine_fakes.h"

using Calls = std::vector<std::string>;

namespace {

struct AutoRig {
    CallLog log;
    FakeSampler sampler{log};
    CaptureArea area{2560, 1440};
    FakeSurface* window = nullptr;
    std::unique_ptr<AutoOverlay> overlay;

    AutoRig() {
        auto surface = std::make_unique<FakeSurface>(log, "auto");
        window = surface.get();
        overlay = std::make_unique<AutoOverlay>(std::move(surface), SceneSampler{&sampler, &area});
    }
    Calls take() {
        Calls calls = log.calls;
        log.clear();
        return calls;
    }
};

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb grey{128, 128, 128};  // level 0.507

}  // namespace

TEST(AutoOverlay, TargetAlphaLiesOnTheLineFromDarkToBrightLevel) {
    struct Case {
        Rgb picture;
        float dark, bright;
        const char* call;
    };
    const Case cases[] = {
        {black, 0, 40, "auto.hide"},        // start-up levels, dark scene: opacity 0
        {grey, 0, 40, "auto.show(51)"},     // 20.3 %
        {white, 0, 40, "auto.show(102)"},   // 40 %
        {black, 60, 20, "auto.show(153)"},  // dark above bright dims dark scenes more
        {white, 60, 20, "auto.show(51)"},
        {white, 90, 100, "auto.show(229)"},  // never fully opaque
        {black, 95, 0, "auto.show(229)"},
        {white, 0, 0.5f, "auto.hide"},  // alpha 1: below the visible threshold
        {white, 0, 1, "auto.show(2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.picture.red) << " " << c.dark << ".." << c.bright);
        AutoRig rig;
        rig.sampler.colour = c.picture;
        rig.overlay->apply_now(c.dark, c.bright);
        EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", c.call}));
    }
}

TEST(AutoOverlay, EachPassTakesOneFreshSampleAndTickCallsTheWindowOnlyOnChange) {
    AutoRig rig;
    rig.sampler.colour = white;
    rig.overlay->apply_now(0, 40);
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.show(102)"}));
    rig.overlay->tick(0, 40);
    EXPECT_EQ(rig.take(), Calls{"sample(2560x1440)"});
    rig.overlay->apply_now(0, 40);  // apply-now always calls the window
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.show(102)"}));
    rig.sampler.colour = grey;
    rig.overlay->tick(0, 40);
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.show(51)"}));
    EXPECT_EQ(rig.overlay->applied_alpha(), 51);
    rig.sampler.colour = black;
    rig.overlay->tick(0, 40);
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.hide"}));
    EXPECT_EQ(rig.overlay->applied_alpha(), 0);
}

TEST(AutoOverlay, FirstTickOfADarkSceneLeavesTheTransparentWindowAlone) {
    // Created hidden and applied alpha 0: nothing to change.
    AutoRig rig;
    rig.sampler.colour = black;
    rig.overlay->tick(0, 40);
    EXPECT_EQ(rig.take(), Calls{"sample(2560x1440)"});
    EXPECT_FALSE(rig.window->visible);
}

TEST(AutoOverlay, EqualLevelsMakeNoWindowCallAfterTheFirst) {
    AutoRig rig;
    rig.sampler.colour = black;
    rig.overlay->apply_now(30, 30);
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.show(76)"}));
    for (Rgb picture : {white, grey, black, Rgb{0, 255, 0}}) {
        rig.sampler.colour = picture;
        rig.overlay->tick(30, 30);
        EXPECT_EQ(rig.take(), Calls{"sample(2560x1440)"});
    }
}

TEST(AutoOverlay, TargetAlphaOneHidesAndIsKeptAsOne) {
    AutoRig rig;
    rig.sampler.colour = white;
    rig.overlay->apply_now(0, 40);
    rig.take();
    rig.overlay->tick(0.5f, 0.5f);  // alpha 1
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.hide"}));
    EXPECT_EQ(rig.overlay->applied_alpha(), 1);
    rig.overlay->tick(0.5f, 0.5f);
    EXPECT_EQ(rig.take(), Calls{"sample(2560x1440)"});
    rig.overlay->tick(1, 1);  // alpha 2 shows it
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.show(2)"}));
    // From 1, a target of 0 is a change too, though the window stays hidden.
    rig.overlay->tick(0.5f, 0.5f);
    rig.take();
    rig.overlay->tick(0, 0);
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.hide"}));
    EXPECT_EQ(rig.overlay->applied_alpha(), 0);
}

TEST(AutoOverlay, DriveOffFormsTakeNoSample) {
    AutoRig rig;
    rig.overlay->drive_off_tick();  // applied 0: nothing
    EXPECT_EQ(rig.take(), Calls{});
    rig.overlay->drive_off_now();  // always hides
    EXPECT_EQ(rig.take(), Calls{"auto.hide"});
    EXPECT_EQ(rig.overlay->applied_alpha(), 0);

    rig.sampler.colour = white;
    rig.overlay->apply_now(0, 40);
    rig.take();
    rig.overlay->drive_off_tick();  // shown: hides once
    rig.overlay->drive_off_tick();
    EXPECT_EQ(rig.take(), Calls{"auto.hide"});
    EXPECT_EQ(rig.overlay->applied_alpha(), 0);
    EXPECT_FALSE(rig.window->visible);

    // Selected again over the same picture: the first tick shows it again.
    rig.overlay->tick(0, 40);
    EXPECT_EQ(rig.take(), (Calls{"sample(2560x1440)", "auto.show(102)"}));
}

namespace {

// A picture of its own on each monitor.
class MonitorsSampler final : public ColorSampler {
  public:
    explicit MonitorsSampler(CallLog& log) : log_(log) {}
    Rgb sample_color(int, int) override {
        ADD_FAILURE() << "the primary monitor's picture alone was asked for";
        return {};
    }
    Rgb sample_monitor(std::size_t monitor, const ScreenRect& area) override {
        log_.add("sample" + std::to_string(monitor) + "(" + std::to_string(area.left) + "," +
                 std::to_string(area.right - area.left) + "x" +
                 std::to_string(area.bottom - area.top) + ")");
        return colours.at(monitor);
    }
    std::vector<Rgb> colours;

  private:
    CallLog& log_;
};

class FakeMonitorDimming final : public MonitorDimming {
  public:
    explicit FakeMonitorDimming(CallLog& log) : log_(log) {}
    void show_with_alpha(std::uint8_t alpha) override {
        log_.add("all.show(" + std::to_string(alpha) + ")");
    }
    void hide() override { log_.add("all.hide"); }
    void show_monitor_with_alpha(std::size_t monitor, std::uint8_t alpha) override {
        log_.add(std::to_string(monitor) + ".show(" + std::to_string(alpha) + ")");
    }
    void hide_monitor(std::size_t monitor) override { log_.add(std::to_string(monitor) + ".hide"); }

  private:
    CallLog& log_;
};

struct MonitorsRig {
    CallLog log;
    MonitorsSampler sampler{log};
    CaptureArea area{1920, 1080, {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}};
    std::unique_ptr<AutoOverlay> overlay;

    MonitorsRig() {
        overlay = std::make_unique<AutoOverlay>(std::make_shared<FakeMonitorDimming>(log),
                                                SceneSampler{&sampler, &area});
    }
    Calls take() {
        Calls calls = log.calls;
        log.clear();
        return calls;
    }
};

}  // namespace

TEST(AutoOverlay, EachMonitorTakesTheLevelOfItsOwnPicture) {
    MonitorsRig rig;
    rig.sampler.colours = {black, white};
    rig.overlay->apply_now(60, 20);
    EXPECT_EQ(rig.take(), (Calls{"sample0(0,1920x1080)", "sample1(1920,1280x1024)", "0.show(153)",
                                 "1.show(51)"}));
    EXPECT_EQ(rig.overlay->applied_alpha(0), 153);
    EXPECT_EQ(rig.overlay->applied_alpha(1), 51);
}

TEST(AutoOverlay, ATickChangesOnlyTheMonitorWhosePictureChanged) {
    MonitorsRig rig;
    rig.sampler.colours = {white, white};
    rig.overlay->tick(0, 40);  // both from hidden
    EXPECT_EQ(rig.take(), (Calls{"sample0(0,1920x1080)", "sample1(1920,1280x1024)", "0.show(102)",
                                 "1.show(102)"}));
    rig.sampler.colours = {white, grey};
    rig.overlay->tick(0, 40);
    EXPECT_EQ(rig.take(), (Calls{"sample0(0,1920x1080)", "sample1(1920,1280x1024)", "1.show(51)"}));
    rig.sampler.colours = {black, grey};
    rig.overlay->tick(0, 40);
    EXPECT_EQ(rig.take(), (Calls{"sample0(0,1920x1080)", "sample1(1920,1280x1024)", "0.hide"}));
    // Off: every window at once, and only while one shows.
    rig.overlay->drive_off_tick();
    EXPECT_EQ(rig.take(), Calls{"all.hide"});
    rig.overlay->drive_off_tick();
    EXPECT_EQ(rig.take(), Calls{});
    // A monitor that came is taken in at the next pass.
    rig.area.monitors.push_back({-1280, 0, 0, 1024});
    rig.sampler.colours = {black, black, white};
    rig.overlay->tick(0, 40);
    EXPECT_EQ(rig.take(), (Calls{"sample0(0,1920x1080)", "sample1(1920,1280x1024)",
                                 "sample2(-1280,1280x1024)", "2.show(102)"}));
}
