#include <windows.h>

#include <gtest/gtest.h>

#include "engine/overlay_capture.h"
#include "engine/overlay_window.h"
#include "engine/screen_watch.h"
#include "support/screen_cover.h"

namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};

// The engine's sampler with no overlay of ours on the screen.
Rgb sample_primary() {
    CompensatedSampler sampler(make_screen_reader(false), CapturedOverlays{});
    return sampler.sample_color(primary_width(), primary_height());
}

}  // namespace

TEST(SceneSampler, AWindowOfKnownColourOverThePrimaryScreenSamplesAsThatColour) {
    const int w = primary_width();
    const int h = primary_height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    ScreenCover cover(0, 0, w, h, black);
    struct Case {
        Rgb colour;
        float level;
    };
    for (const Case& c : {Case{black, 0.0f}, Case{white, 1.0f}, Case{{128, 128, 128}, 0.507f},
                          Case{{100, 80, 45}, 0.0f}, Case{{10, 200, 250}, 0.7796f}}) {
        SCOPED_TRACE(testing::Message() << int(c.colour.red) << "," << int(c.colour.green) << ","
                                        << int(c.colour.blue));
        cover.set_colour(c.colour);
        ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, c.colour); }));
        const Rgb sampled = sample_primary();
        EXPECT_EQ(sampled, c.colour);
        EXPECT_NEAR(scene_level(sampled), c.level, 1e-3f);
    }
}

TEST(SceneSampler, HalfBlackHalfWhiteSamplesAsTheMean) {
    const int w = primary_width();
    const int h = primary_height();
    // Side by side, and one above the other (the picture is read in horizontal bands).
    for (bool side_by_side : {true, false}) {
        SCOPED_TRACE(side_by_side ? "left and right" : "top and bottom");
        const int half_w = side_by_side ? w / 2 : w;
        const int half_h = side_by_side ? h : h / 2;
        const int second_x = side_by_side ? half_w : 0;
        const int second_y = side_by_side ? 0 : half_h;
        ScreenCover first(0, 0, half_w, half_h, black);
        ScreenCover second(second_x, second_y, w - second_x, h - second_y, white);
        ASSERT_TRUE(wait_until([&] {
            return screen_shows(0, 0, half_w, half_h, black) &&
                   screen_shows(second_x, second_y, w - second_x, h - second_y, white);
        }));
        const Rgb sampled = sample_primary();
        EXPECT_NEAR(sampled.red, 127.5, 1.0);
        EXPECT_EQ(sampled.green, sampled.red);
        EXPECT_EQ(sampled.blue, sampled.red);
    }
}

TEST(SceneSampler, OnlyTheCaptureRectangleFromTheTopLeftCornerCounts) {
    const int w = primary_width();
    const int h = primary_height();
    ScreenCover left(0, 0, w / 2, h, {200, 10, 10});
    ScreenCover right(w / 2, 0, w - w / 2, h, white);
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w / 2, h, {200, 10, 10}); }));
    ASSERT_TRUE(wait_until([&] { return screen_shows(w / 2, 0, w - w / 2, h, white); }));
    CompensatedSampler sampler(make_screen_reader(false), CapturedOverlays{});
    EXPECT_EQ(sampler.sample_color(w / 2, h / 3), (Rgb{200, 10, 10}));
}

TEST(SceneSampler, AnEmptyCaptureCountsAsABrightScene) {
    CompensatedSampler sampler(make_screen_reader(false), CapturedOverlays{});
    EXPECT_EQ(sampler.sample_color(0, 0), white);
    EXPECT_EQ(sampler.sample_color(-5, 10), white);
}

TEST(SceneSampler, ADimmingWindowShownInCapturesIsSeenPast) {
    const int w = primary_width();
    const int h = primary_height();
    ScreenCover cover(0, 0, w, h, white);
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, white); }));

    auto window = OverlayWindow::create(OverlayKind::Dimming);
    const HWND handle = static_cast<HWND>(window->handle());
    ASSERT_NE(handle, nullptr);
    const bool in_capture = !window->capture_excluded();
    CapturedOverlays overlays;
    auto dimming = overlays.track(std::move(window), OverlayKind::Dimming, in_capture);
    auto reader = make_screen_reader(in_capture);
    dimming->show_with_alpha(102);

    // What the display shows: white under alpha 102 is 153 where the window is captured.
    const Rgb shown = in_capture ? Rgb{153, 153, 153} : white;
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, shown); }));
    EXPECT_EQ(to_rgb(reader->read(w, h).colour), shown);

    CompensatedSampler sampler(std::move(reader), overlays);
    EXPECT_EQ(sampler.sample_color(w, h), white);
    EXPECT_EQ(scene_level(sampler.sample_color(w, h)), 1.0f);

    dimming->hide();
    DestroyWindow(handle);
}

TEST(SceneSampler, ChangesOnTheScreenAreSeenThroughTheStripsAtTheNextLook) {
    const int w = primary_width();
    const int h = primary_height();
    const Rgb grey{128, 128, 128};
    ScreenCover cover(0, 0, w, h, grey);
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, grey); }));
    auto reader = make_screen_reader(false);
    const auto* watched = dynamic_cast<const WatchedScreenReader*>(reader.get());
    ASSERT_NE(watched, nullptr);
    Reading r = reader->read(w, h);
    EXPECT_FALSE(r.unchanged);
    EXPECT_EQ(to_rgb(r.colour), grey);
    for (int look = 0; look < 30; ++look) ASSERT_TRUE(reader->read(w, h).unchanged) << look;
    EXPECT_EQ(watched->whole_copies(), 1);

    // A window of 300 x 300, then a thin band across the whole width, each seen at once; the
    // mean is the whole picture's.
    const double pixels = static_cast<double>(w) * h;
    ScreenCover window(w / 3, h / 3, 300, 300, {255, 255, 255});
    ASSERT_TRUE(wait_until([&] { return screen_shows(w / 3, h / 3, 300, 300, {255, 255, 255}); }));
    r = reader->read(w, h);
    EXPECT_FALSE(r.unchanged);
    double expected = 128.0 + 300.0 * 300.0 * 127.0 / pixels;
    EXPECT_NEAR(r.colour.red, expected, 0.01);
    EXPECT_TRUE(reader->read(w, h).unchanged);

    ScreenCover band(0, h * 2 / 3, w, 20, {0, 0, 0});
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, h * 2 / 3, w, 20, {0, 0, 0}); }));
    r = reader->read(w, h);
    EXPECT_FALSE(r.unchanged);
    expected -= 20.0 * w * 128.0 / pixels;
    EXPECT_NEAR(r.colour.red, expected, 0.01);
    EXPECT_EQ(watched->whole_copies(), 3);
}
