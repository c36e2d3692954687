#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/overlay_capture.h"
#include "engine/overlay_window.h"
#include "engine/warmth_filter.h"
#include "support/screen_cover.h"

namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};

std::wstring class_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

int alpha_of(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!GetLayeredWindowAttributes(window, &key, &alpha, &flags)) return -1;
    return alpha;
}

COLORREF class_brush_colour(HWND window) {
    const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
    LOGBRUSH info{};
    GetObjectW(brush, sizeof(info), &info);
    return info.lbColor;
}

Rgb sample_primary() {
    CompensatedSampler sampler(make_screen_reader(true), CapturedOverlays{});
    return sampler.sample_color(primary_width(), primary_height());
}

}  // namespace

TEST(WarmthWindow, FollowsTheTableOfAlphas) {
    auto window = OverlayWindow::create(OverlayKind::Warmth);
    const HWND handle = static_cast<HWND>(window->handle());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(class_of(handle), L"WarmthOverlay");
    EXPECT_EQ(class_brush_colour(handle), RGB(100, 80, 45));
    EXPECT_FALSE(window->capture_excluded());

    WarmthFilter filter(std::move(window));
    filter.apply_now(false, 50);
    EXPECT_FALSE(IsWindowVisible(handle));

    struct Case {
        float intensity;
        int alpha;  // 0: hidden
    };
    const Case cases[] = {{1, 1},  {13, 1}, {14, 1}, {26, 1},  {27, 2},   {39, 2},
                          {40, 3}, {52, 3}, {53, 4}, {65, 4},  {66, 5},   {78, 5},
                          {79, 6}, {91, 6}, {92, 7}, {100, 7}, {0.5f, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "intensity " << c.intensity);
        filter.apply_now(true, c.intensity);
        if (c.alpha == 0) {
            EXPECT_FALSE(IsWindowVisible(handle));
        } else {
            EXPECT_TRUE(IsWindowVisible(handle));
            EXPECT_EQ(alpha_of(handle), c.alpha);
            EXPECT_TRUE(GetWindowLongPtrW(handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
        }
    }

    // Ticks: a move of under one point leaves the window alone, turning off hides it.
    filter.apply_now(true, 50);
    EXPECT_EQ(alpha_of(handle), 3);
    filter.tick(true, 50.9f);
    filter.tick(true, 92);
    EXPECT_EQ(alpha_of(handle), 7);
    filter.tick(false, 92);
    EXPECT_FALSE(IsWindowVisible(handle));
    DestroyWindow(handle);
}

TEST(WarmthWindow, PaintsItsWarmColourAndTintsTheScreenFaintly) {
    const int w = primary_width();
    const int h = primary_height();
    ScreenCover cover(0, 0, w, h, black);
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, black); }));
    auto window = OverlayWindow::create(OverlayKind::Warmth);
    const HWND handle = static_cast<HWND>(window->handle());

    // Fully opaque, the window shows its own colour: red 100, green 80, blue 45.
    window->show_with_alpha(255);
    const Rgb warm{100, 80, 45};
    ASSERT_TRUE(wait_until([&] { return screen_shows(0, 0, w, h, warm); }));
    EXPECT_EQ(sample_primary(), warm);

    // At the strongest tint over white, the screen is white less 7/255, plus 7/255 of the
    // warm colour: (250.7, 250.2, 249.2). The tint is part of what the sampler measures.
    cover.set_colour(white);
    WarmthFilter filter(std::move(window));
    filter.apply_now(true, 100);
    ASSERT_TRUE(wait_until([&] {
        const Rgb c = screen_pixel(w / 2, h / 2);
        return c.blue < 253 && c.blue > 245;
    }));
    const Rgb tinted = sample_primary();
    EXPECT_NEAR(tinted.red, 250.7, 1.0);
    EXPECT_NEAR(tinted.green, 250.2, 1.0);
    EXPECT_NEAR(tinted.blue, 249.2, 1.0);
    EXPECT_GT(tinted.red, tinted.blue);

    filter.apply_now(false, 100);
    DestroyWindow(handle);
}
