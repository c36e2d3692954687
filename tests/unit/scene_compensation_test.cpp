#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>

#include "engine/auto_overlay.h"
#include "engine/manual_overlay.h"
#include "engine/overlay_capture.h"
#include "engine/warmth_filter.h"

// A uniform picture under our own windows, composed the way a compositing display does it:
// each visible window blends its colour over what is beneath with its alpha, rounded to a
// whole step per layer, the most recently shown window on top.
namespace {

struct Screen {
    struct Window {
        Rgb colour;
        bool shown = true;
        std::uint8_t alpha = 0;
        bool in_capture = true;
    };
    Rgb picture{255, 255, 255};
    std::list<Window> windows;     // stable addresses
    std::vector<Window*> z_order;  // bottom to top
    int reads = 0;
    int rests = 0;  // of the readers of this screen
    int readers_gone = 0;
    bool unchanged = false;  // what the reader says of each reading

    Window& create(Rgb colour, bool in_capture) {
        windows.push_back({colour, false, 0, in_capture});  // created hidden
        z_order.push_back(&windows.back());
        return windows.back();
    }
    void raise(Window& w) {
        z_order.erase(std::find(z_order.begin(), z_order.end(), &w));
        z_order.push_back(&w);
    }
    Rgb captured() const {
        auto blend = [](int beneath, int colour, int alpha) {
            return static_cast<int>(
                std::lround((beneath * (255 - alpha) + colour * alpha) / 255.0));
        };
        int r = picture.red, g = picture.green, b = picture.blue;
        for (const Window* w : z_order) {
            if (!w->shown || !w->in_capture) continue;
            r = blend(r, w->colour.red, w->alpha);
            g = blend(g, w->colour.green, w->alpha);
            b = blend(b, w->colour.blue, w->alpha);
        }
        return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                static_cast<std::uint8_t>(b)};
    }
};

class ScreenSurface final : public OverlaySurface {
  public:
    ScreenSurface(Screen& screen, Screen::Window& window) : screen_(screen), window_(window) {}
    void show_with_alpha(std::uint8_t alpha) override {
        window_.shown = true;
        window_.alpha = alpha;
        screen_.raise(window_);
    }
    void hide() override { window_.shown = false; }

  private:
    Screen& screen_;
    Screen::Window& window_;
};

class ScreenReader final : public PictureReader {
  public:
    explicit ScreenReader(Screen& screen) : screen_(screen) {}
    ~ScreenReader() override { ++screen_.readers_gone; }
    Reading read(int, int) override {
        ++screen_.reads;
        // A reader that saw no change repeats its reading before, whatever the screen shows.
        if (!screen_.unchanged) last_ = screen_.captured();
        return {{float(last_.red), float(last_.green), float(last_.blue)}, screen_.unchanged};
    }
    void rest() override { ++screen_.rests; }

  private:
    Screen& screen_;
    Rgb last_{};
};

// The engine's windows on a simulated screen, tracked for the sampler: the one dimming window
// that the manual and the automatic overlay share, and the warmth window.
struct Rig {
    Screen screen;
    CapturedOverlays overlays;
    Screen::Window* dimming_window = nullptr;
    Screen::Window* warmth_window = nullptr;
    std::unique_ptr<ManualOverlay> manual;
    std::unique_ptr<AutoOverlay> automatic;
    std::unique_ptr<WarmthFilter> warmth;
    std::unique_ptr<CompensatedSampler> sampler;
    CaptureArea area{1920, 1080};

    explicit Rig(bool dimming_in_capture = true) {
        auto make = [&](OverlayKind kind, bool in_capture, Screen::Window*& window) {
            window = &screen.create(overlay_colour(kind), in_capture);
            return overlays.track(std::make_unique<ScreenSurface>(screen, *window), kind,
                                  in_capture);
        };
        const std::shared_ptr<OverlaySurface> dimming =
            make(OverlayKind::Dimming, dimming_in_capture, dimming_window);
        manual = std::make_unique<ManualOverlay>(share_surface(dimming));
        warmth = std::make_unique<WarmthFilter>(make(OverlayKind::Warmth, true, warmth_window));
        sampler =
            std::make_unique<CompensatedSampler>(std::make_unique<ScreenReader>(screen), overlays);
        automatic = std::make_unique<AutoOverlay>(share_surface(dimming),
                                                  SceneSampler{sampler.get(), &area});
    }
};

}  // namespace

TEST(Compensation, WhiteUnderAlpha102IsSampledAs153AndRecoveredAsWhite) {
    Rig rig;
    rig.manual->apply_now(40);  // alpha 102
    EXPECT_EQ(rig.screen.captured(), (Rgb{153, 153, 153}));
    EXPECT_EQ(rig.sampler->sample_color(1920, 1080), (Rgb{255, 255, 255}));
}

TEST(Compensation, RecoversUniformPicturesUnderEveryAlphaOfEitherOverlay) {
    // Per-layer rounding of the display is amplified by 255 / (255 - alpha); within that the
    // picture beneath comes back.
    for (int grey : {0, 30, 89, 128, 166, 200, 255}) {
        for (float opacity : {1.0f, 10.0f, 20.0f, 40.0f, 60.0f, 90.0f}) {
            for (bool via_manual : {true, false}) {
                Rig rig;
                const auto g = static_cast<std::uint8_t>(grey);
                rig.screen.picture = {g, g, g};
                if (via_manual) {
                    rig.manual->apply_now(opacity);
                } else {
                    rig.automatic->apply_now(opacity, opacity);  // equal levels: that alpha
                }
                const int alpha = opacity_to_alpha(opacity);
                const double step = 255.0 / (255 - alpha);
                const Rgb got = rig.sampler->sample_color(1920, 1080);
                SCOPED_TRACE(testing::Message() << "grey " << grey << " alpha " << alpha
                                                << (via_manual ? " manual" : " auto"));
                EXPECT_NEAR(got.red, grey, 0.5 * step + 0.5);
                EXPECT_EQ(got.red, got.green);
            }
        }
    }
}

TEST(Compensation, AReadingThatSawNoChangeRepeatsTheColourSeenPastTheOverlayOfItsTime) {
    // The reader saw no change since the overlay moved: the reading it repeats was taken under
    // the old alpha, and seen past the new one it would read far too bright.
    Rig rig;
    rig.screen.picture = {100, 100, 100};
    rig.manual->apply_now(40);  // alpha 102: captured 60
    ASSERT_EQ(rig.sampler->sample_color(1920, 1080), (Rgb{100, 100, 100}));
    rig.screen.unchanged = true;
    rig.manual->apply_now(80);  // alpha 204
    EXPECT_EQ(rig.sampler->sample_color(1920, 1080), (Rgb{100, 100, 100}));
    rig.screen.unchanged = false;  // the next reading is of the screen as it is now
    EXPECT_NEAR(rig.sampler->sample_color(1920, 1080).red, 100, 3);
}

TEST(Compensation, NothingChangesWhereDimmingIsExcludedHiddenOrTransparent) {
    {
        Rig rig(/*dimming_in_capture=*/false);
        rig.manual->apply_now(40);
        EXPECT_EQ(rig.sampler->sample_color(1, 1), (Rgb{255, 255, 255}));
        EXPECT_FALSE(rig.overlays.dimming_in_capture());
    }
    {
        Rig rig;
        EXPECT_TRUE(rig.overlays.dimming_in_capture());
        rig.screen.picture = {90, 91, 92};
        EXPECT_EQ(rig.sampler->sample_color(1, 1), (Rgb{90, 91, 92}));  // created hidden
        rig.manual->apply_now(40);
        rig.manual->drive_off_now();
        EXPECT_EQ(rig.sampler->sample_color(1, 1), (Rgb{90, 91, 92}));  // hidden
    }
}

TEST(Compensation, TheWarmTintStaysPartOfTheMeasurement) {
    // The tint at its strongest over a white picture, with the dimming window beneath it and
    // above it: either way the sample is the tinted white, as without any dimming window.
    Rig reference;
    reference.warmth->apply_now(true, 100);  // alpha 7
    const Rgb tinted = reference.sampler->sample_color(1, 1);
    EXPECT_EQ(tinted, reference.screen.captured());
    EXPECT_LT(tinted.blue, tinted.red);

    for (bool warmth_on_top : {true, false}) {
        SCOPED_TRACE(warmth_on_top ? "tint above" : "tint beneath");
        Rig rig;
        if (warmth_on_top) {
            rig.manual->apply_now(90);
            rig.warmth->apply_now(true, 100);
        } else {
            rig.warmth->apply_now(true, 100);
            rig.manual->apply_now(90);
        }
        const Rgb got = rig.sampler->sample_color(1, 1);
        // At alpha 229 one display step is worth ten of the picture.
        EXPECT_NEAR(got.red, tinted.red, 6);
        EXPECT_NEAR(got.green, tinted.green, 6);
        EXPECT_NEAR(got.blue, tinted.blue, 6);
    }
}

namespace {

// The alpha the automatic overlay takes for a bare uniform grey with the start-up levels.
int bare_alpha(std::uint8_t grey) {
    return opacity_to_alpha(40.0f * scene_level({grey, grey, grey}));
}

}  // namespace

TEST(Compensation, AutomaticOverlayKeepsTheAlphaOfTheBarePictureForEveryGrey) {
    // Selected over a uniform grey, the overlay takes the bare picture's alpha and, seeing past
    // itself from then on, keeps it: no drift and no stepping to and fro, for any grey.
    for (int grey = 0; grey < 256; ++grey) {
        const auto g = static_cast<std::uint8_t>(grey);
        SCOPED_TRACE(testing::Message() << "grey " << grey);
        Rig rig;
        rig.screen.picture = {g, g, g};
        rig.automatic->apply_now(0, 40);
        ASSERT_EQ(rig.automatic->applied_alpha(), bare_alpha(g));
        for (int cycle = 0; cycle < 100; ++cycle) {
            rig.automatic->tick(0, 40);
            ASSERT_EQ(rig.automatic->applied_alpha(), bare_alpha(g)) << "cycle " << cycle;
        }
    }
}

TEST(Compensation, FirstSeenThroughAnotherOverlayItSettlesAtOnceAndStays) {
    // Switching from the manual overlay: the first samples are taken through a dimming window.
    for (int grey = 0; grey < 256; grey += 3) {
        const auto g = static_cast<std::uint8_t>(grey);
        SCOPED_TRACE(testing::Message() << "grey " << grey);
        Rig rig;
        rig.screen.picture = {g, g, g};
        rig.manual->apply_now(60);
        rig.automatic->tick(0, 40);  // not yet selected: seen through the manual overlay
        rig.manual->drive_off_now();
        rig.automatic->apply_now(0, 40);
        const int settled = rig.automatic->applied_alpha();
        EXPECT_NEAR(settled, bare_alpha(g), 3);
        for (int cycle = 0; cycle < 100; ++cycle) {
            rig.automatic->tick(0, 40);
            ASSERT_EQ(rig.automatic->applied_alpha(), settled) << "cycle " << cycle;
        }
    }
}

TEST(Compensation, APictureChangingStepByStepIsStillFollowed) {
    // Holding a colour within the display's rounding must not let the overlay stick while the
    // picture drifts one step per cycle.
    Rig rig;
    rig.screen.picture = {110, 110, 110};
    rig.automatic->apply_now(0, 40);
    for (int grey = 111; grey <= 160; ++grey) {
        const auto g = static_cast<std::uint8_t>(grey);
        rig.screen.picture = {g, g, g};
        rig.automatic->tick(0, 40);
    }
    for (int cycle = 0; cycle < 3; ++cycle) rig.automatic->tick(0, 40);
    EXPECT_NEAR(rig.automatic->applied_alpha(), bare_alpha(160), 5);
    EXPECT_GT(rig.automatic->applied_alpha(), bare_alpha(150));
}

TEST(Compensation, DarkeningThePictureHidesTheOverlayAtOnce) {
    Rig rig;
    rig.automatic->apply_now(0, 40);
    rig.automatic->tick(0, 40);
    ASSERT_EQ(rig.dimming_window->alpha, 102);
    rig.screen.picture = {0, 0, 0};
    rig.automatic->tick(0, 40);
    EXPECT_FALSE(rig.dimming_window->shown);
    EXPECT_EQ(rig.automatic->applied_alpha(), 0);
}

namespace {

// Two monitors, each with a picture of its own and its own dimming window, that one set of
// windows covers and the automatic overlay drives monitor by monitor.
class ScreenMonitorSurface final : public MonitorSurface {
  public:
    ScreenMonitorSurface(Screen& screen, Screen::Window& window) : surface_(screen, window) {}
    void show_with_alpha(std::uint8_t alpha) override { surface_.show_with_alpha(alpha); }
    void hide() override { surface_.hide(); }
    void cover(const ScreenRect&) override {}

  private:
    ScreenSurface surface_;
};

struct TwoMonitorRig {
    Screen screens[2];
    Screen::Window* windows[2] = {};
    CapturedOverlays overlays;
    std::shared_ptr<MonitorOverlays> set;
    std::unique_ptr<CompensatedSampler> sampler;
    std::unique_ptr<AutoOverlay> automatic;
    std::vector<std::size_t> readers_made;
    CaptureArea area{1920, 1080, {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}};

    TwoMonitorRig() {
        set = std::make_shared<MonitorOverlays>(
            [this](const ScreenRect& monitor) -> std::unique_ptr<MonitorSurface> {
                const std::size_t i = monitor.left == 0 ? 0 : 1;
                windows[i] = &screens[i].create(overlay_colour(OverlayKind::Dimming), true);
                return std::make_unique<ScreenMonitorSurface>(screens[i], *windows[i]);
            },
            area.monitors);
        sampler = std::make_unique<CompensatedSampler>(
            [this](std::size_t monitor, const ScreenRect&) -> std::unique_ptr<PictureReader> {
                readers_made.push_back(monitor);
                return std::make_unique<ScreenReader>(screens[monitor]);
            },
            overlays);
        automatic = std::make_unique<AutoOverlay>(overlays.track_monitors(set, true),
                                                  SceneSampler{sampler.get(), &area});
    }
};

}  // namespace

TEST(Compensation, EachMonitorIsSeenPastItsOwnDimmingWindow) {
    TwoMonitorRig rig;
    rig.screens[0].picture = {128, 128, 128};  // level 0.507: 20.3 % of 0..40
    rig.screens[1].picture = {255, 255, 255};  // 40 %
    rig.automatic->apply_now(0, 40);
    EXPECT_EQ(rig.set->shown(0), std::optional<std::uint8_t>(51));
    EXPECT_EQ(rig.set->shown(1), std::optional<std::uint8_t>(102));
    EXPECT_EQ(rig.readers_made, (std::vector<std::size_t>{0, 1}));
    // Seen through the other monitor's alpha, either picture would be taken for another level;
    // seen through its own, each stays where it is.
    for (int cycle = 0; cycle < 10; ++cycle) {
        rig.automatic->tick(0, 40);
        ASSERT_EQ(rig.automatic->applied_alpha(0), 51) << cycle;
        ASSERT_EQ(rig.automatic->applied_alpha(1), 102) << cycle;
    }
    EXPECT_EQ(rig.sampler->sample_monitor(0, rig.area.monitors[0]), (Rgb{128, 128, 128}));
    EXPECT_EQ(rig.sampler->sample_monitor(1, rig.area.monitors[1]), (Rgb{255, 255, 255}));

    // The second monitor goes dark: only its own window follows.
    rig.screens[1].picture = {0, 0, 0};
    rig.automatic->tick(0, 40);
    EXPECT_EQ(rig.set->shown(0), std::optional<std::uint8_t>(51));
    EXPECT_EQ(rig.set->shown(1), std::nullopt);
    // A monitor that moves gets a reader of its own made again.
    rig.area.monitors[1] = {1920, 0, 3200, 1024};
    rig.automatic->tick(0, 40);
    EXPECT_EQ(rig.readers_made, (std::vector<std::size_t>{0, 1, 1}));
    EXPECT_EQ(rig.screens[1].readers_gone, 1);
    // A monitor that goes takes its reader with it.
    rig.area.monitors.pop_back();
    rig.automatic->tick(0, 40);
    EXPECT_EQ(rig.screens[1].readers_gone, 2);
    EXPECT_EQ(rig.screens[0].readers_gone, 0);
}

TEST(Compensation, ThePrimaryMonitorSampledAloneLetsTheOtherMonitorsReadersRest) {
    TwoMonitorRig rig;
    rig.automatic->apply_now(0, 40);  // both monitors read
    // The automatic DDC/CI mode follows the primary monitor's picture alone.
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(rig.sampler->sample_color(1920, 1080), (Rgb{255, 255, 255}));
    }
    EXPECT_EQ(rig.screens[0].rests, 0);
    EXPECT_EQ(rig.screens[1].rests, 1);                             // once, not at every pass
    EXPECT_EQ(rig.readers_made, (std::vector<std::size_t>{0, 1}));  // the primary's is kept
    // Back to every monitor: the second watches again, and rests again the next time.
    rig.automatic->tick(0, 40);
    (void)rig.sampler->sample_color(1920, 1080);
    EXPECT_EQ(rig.screens[1].rests, 2);
}
