// The real window follows the system's look without a restart: high contrast on and off, and a
// larger text size that grows the window like a DPI change, scrolling what the screen cannot
// hold.
#include "support/hosted_main_window.h"

#include <filesystem>

#include "support/program_under_test.h"
#include "ui/style.h"

namespace {

// Colours no theme of ours uses, so the screen shows which one it drew with.
constexpr gui::SystemColors contrast_colors{gui::Color::rgb(0x102030), gui::Color::rgb(0xF0E0D0),
                                            gui::Color::rgb(0x20C0F0), gui::Color::rgb(0x010101),
                                            gui::Color::rgb(0x304050), gui::Color::rgb(0xE0F0E0),
                                            gui::Color::rgb(0x60F060)};

using SystemLookTest = HostedMainWindow;

}  // namespace

TEST_F(SystemLookTest, RepaintsWhenHighContrastGoesOnAndOff) {
    open(on_page(Page::Overlay));
    const gui::Theme dark = style::dark_theme();
    const gui::Rect tab = bounds_of("Overlay");  // the selected tab
    const int tx = static_cast<int>(tab.x) + 6;
    const int ty = static_cast<int>(tab.center().y);
    ASSERT_TRUE(shows(2, 2, rgb_of(dark.background)));
    ASSERT_TRUE(shows(tx, ty, rgb_of(dark.primary.base)));

    look.high_contrast = true;
    look.colors = contrast_colors;
    announce_change();
    EXPECT_TRUE(shows(2, 2, rgb_of(contrast_colors.window)));
    EXPECT_TRUE(shows(tx, ty, rgb_of(contrast_colors.highlight)));
    // The unselected tab is a button face with an edge in the button text colour.
    const gui::Rect other = bounds_of("DDC/CI");
    EXPECT_TRUE(shows(static_cast<int>(other.x) + 6, static_cast<int>(other.center().y),
                      rgb_of(contrast_colors.button_face)));
    EXPECT_TRUE(shows(static_cast<int>(other.center().x), static_cast<int>(other.y),
                      rgb_of(contrast_colors.button_text)));

    // The user picks other colours while high contrast stays on: the system says so with a
    // colour change.
    look.colors.window = gui::Color::rgb(0x203010);
    SendMessageW(hwnd(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_TRUE(shows(2, 2, 0x203010));

    look = {};
    announce_change();
    EXPECT_TRUE(shows(2, 2, rgb_of(dark.background)));
    EXPECT_TRUE(shows(tx, ty, rgb_of(dark.primary.base)));
}

// The focus ring shows in the window's text colour, around the control, in high contrast.
TEST_F(SystemLookTest, FocusRingShowsInHighContrast) {
    look.high_contrast = true;
    look.colors = contrast_colors;
    open(on_page(Page::Overlay));
    SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);  // "Minimize to Tray"
    const gui::Rect ring = bounds_of("Minimize to Tray").inflated(2);
    EXPECT_TRUE(shows(static_cast<int>(ring.center().x), static_cast<int>(ring.y),
                      rgb_of(contrast_colors.window_text)));
}

TEST_F(SystemLookTest, TextScaleGrowsTheWindowLikeDpi) {
    look.text_scale = 1.5f;
    open(on_page(Page::Overlay));
    EXPECT_EQ(client().cx, 540);
    EXPECT_EQ(client().cy, 840);
    EXPECT_FLOAT_EQ(window->scale(), 1.5f);
    // The layout is the one of 100 %, in logical pixels; a click at the physical place of a
    // control hits it.
    const gui::Rect ddc_tab = bounds_of("DDC/CI");
    EXPECT_FLOAT_EQ(ddc_tab.right(), 350);
    const LPARAM at = MAKELPARAM(static_cast<int>(ddc_tab.center().x * 1.5f),
                                 static_cast<int>(ddc_tab.center().y * 1.5f));
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(program->state().settings.dim_mode, DimMode::DdcCi);
    SendMessageW(hwnd(), WM_MOUSELEAVE, 0, 0);  // no hover shade
    // The text is drawn 1.5 times as large: the selected tab's fill reaches the physical edge
    // of the laid-out rectangle.
    EXPECT_TRUE(shows(static_cast<int>(ddc_tab.right() * 1.5f) - 2,
                      static_cast<int>(ddc_tab.center().y * 1.5f),
                      rgb_of(style::dark_theme().primary.base)));
}

// Changed while the window is open: it grows, and where the screen cannot hold it, it keeps
// inside the work area and its content scrolls; back at 100 % it is as it was.
TEST_F(SystemLookTest, TextScaleChangeResizesAndScrollsWhatDoesNotFit) {
    open(on_page(Page::Overlay));
    ASSERT_EQ(client().cy, 560);
    EXPECT_EQ(window->interaction().viewport.max_scroll(), 0);

    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    look.text_scale = 2.25f;
    announce_change();
    EXPECT_EQ(client().cx, 810);
    EXPECT_LT(client().cy, static_cast<LONG>(560 * 2.25f));
    RECT frame{};
    GetWindowRect(hwnd(), &frame);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.bottom, work.bottom);
    EXPECT_GT(window->interaction().viewport.max_scroll(), 0);
    EXPECT_NEAR(window->interaction().viewport.height, client().cy / 2.25f, 0.01f);

    // The wheel brings the footer into view.
    for (int notch = 0; notch < 20; ++notch) {
        SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    }
    const gui::Rect donate = bounds_of("Donate");
    EXPECT_LE(donate.bottom() - window->interaction().scroll,
              window->interaction().viewport.height);

    look.text_scale = 1.0f;
    announce_change();
    EXPECT_EQ(client().cx, 360);
    EXPECT_EQ(client().cy, 560);
    EXPECT_EQ(window->interaction().scroll, 0);
    EXPECT_TRUE(shows(2, 2, rgb_of(style::dark_theme().background)));
}

// Screenshots of the window in the colours of Windows' "High Contrast Black" scheme, with the
// keyboard's focus ring on a control, and at 150 % text. They go where the page screenshots go.
TEST_F(SystemLookTest, Screenshots) {
    struct Shot {
        const char* file;
        gui::SystemLook look;
        int width;
        int height;
    };
    const gui::SystemColors high_contrast_black{
        gui::Color::rgb(0x000000), gui::Color::rgb(0xFFFFFF), gui::Color::rgb(0x1AEBFF),
        gui::Color::rgb(0x000000), gui::Color::rgb(0x000000), gui::Color::rgb(0xFFFFFF),
        gui::Color::rgb(0x3FF23F)};
    const std::filesystem::path folder = screenshot_folder();
    for (const Shot& shot :
         {Shot{"page-overlay-high-contrast.png", {true, high_contrast_black, 1.0f}, 360, 560},
          Shot{"page-overlay-text-150.png", {false, {}, 1.5f}, 540, 840}}) {
        SCOPED_TRACE(shot.file);
        AppState s = on_page(Page::Overlay);
        s.settings.overlay_opacity = 30;
        s.settings.warmth_intensity = 25;
        s.settings.blue_light_enabled = true;
        s.settings.minimize_to_tray = true;
        look = shot.look;
        window.reset();
        open(std::move(s));
        for (int i = 0; i < 6; ++i) SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);  // "Manual"
        const gui::Theme theme = shot.look.high_contrast
                                     ? gui::forced_colors(style::dark_theme(), shot.look.colors)
                                     : style::dark_theme();
        ASSERT_TRUE(shows(2, 2, rgb_of(theme.background)));
        const gui::Rect ring = bounds_of("Manual").inflated(2);
        const float scale = shot.look.text_scale;
        ASSERT_TRUE(shows(static_cast<int>(ring.center().x * scale),
                          static_cast<int>((ring.y + 1) * scale), rgb_of(theme.focus_ring)));
        const ScreenCapture capture = capture_client(hwnd());
        EXPECT_EQ(capture.width, shot.width);
        EXPECT_EQ(capture.height, shot.height);
        EXPECT_TRUE(save_png(capture, (folder / shot.file).string()));
    }
}
