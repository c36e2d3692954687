// The panel at the tray icon, driven from outside as the shell and a user would: a click on the
// icon (its callback, as the shell sends it), keys and the pointer on the panel, and what the
// overlay and the main window then do.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "desktop/tray.h"
#include "engine/overlay.h"
#include "gui/gdi_canvas.h"
#include "gui/input.h"
#include "gui/layout.h"
#include "gui/simulator.h"
#include "support/program_under_test.h"
#include "support/screen_capture.h"
#include "support/uia_client.h"
#include "support/windows_probe.h"
#include "ui/panel_view.h"
#include "ui/panel_window.h"
#include "ui/style.h"

namespace {

// The panel when it shows; null otherwise.
HWND shown_panel(const ProgramUnderTest& program) {
    for (HWND w : program.windows(to_wide(panel_window_class).c_str(), nullptr)) {
        if (IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// A click on the icon as the shell reports it, with the pointer at `at`.
void click_icon(HWND tray, POINT at,
                std::initializer_list<UINT> messages = {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
    SetCursorPos(at.x, at.y);
    for (UINT m : messages) PostMessageW(tray, tray_callback_message, tray_icon_id, m);
}

RECT work_area_at(POINT p) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

void key(WORD vk) {
    INPUT inputs[2]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        if (vk == VK_END || vk == VK_HOME || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_RIGHT ||
            vk == VK_LEFT) {
            input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
        }
    }
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// Where the panel draws the level's slider for a state, in its client area at 96 DPI.
gui::Rect level_slider(const AppState& state) {
    const gui::GdiCanvas canvas(1, 1, 1.0f);
    const gui::Element root = panel_view(state).root;
    const gui::LayoutNode layout = gui::layout(root, panel_size, canvas, style::default_text_size);
    const auto controls = gui::collect_controls(root, layout);
    return controls.at(static_cast<std::size_t>(first_slider(root))).node->bounds;
}

}  // namespace

TEST(Panel, AClickOnTheIconOpensItInTheWorkAreaWithTheFocusOnTheLevel) {
    ProgramUnderTest program("overlay_opacity=30\nblue_light_enabled=true\nwarmth_intensity=25\n",
                             L"--hidden");
    ASSERT_TRUE(program.started());
    const HWND tray = program.wait_for_window(tray_window_class);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(30)); }))
        << program.describe();

    // Where the shell cannot tell where the icon is, the panel opens by the pointer; at the
    // bottom right corner it is pushed inside the work area.
    const POINT corner{GetSystemMetrics(SM_CXSCREEN) - 3, GetSystemMetrics(SM_CYSCREEN) - 3};
    click_icon(tray, corner);
    HWND panel = nullptr;
    ASSERT_TRUE(wait_until([&] { return (panel = shown_panel(program)) != nullptr; }))
        << "the panel did not open";
    RECT r{};
    ASSERT_TRUE(GetWindowRect(panel, &r));
    const RECT work = work_area_at(corner);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
    EXPECT_EQ(r.right - r.left, static_cast<LONG>(panel_size.width));
    EXPECT_EQ(r.bottom - r.top, static_cast<LONG>(panel_size.height));
    // No taskbar button and no Alt+Tab entry; the main window stays hidden.
    EXPECT_NE(GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_FALSE(IsWindowVisible(program.main_window()));
    EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == panel; }));
    // It has drawn its dark theme (by its left edge, beside the controls), and as it
    // opened it goes to the README (scripts/screenshots points the folder at docs/).
    const gui::Color background = style::dark_theme().background;
    const std::uint32_t dark =
        (std::uint32_t{background.r} << 16) | (std::uint32_t{background.g} << 8) | background.b;
    ScreenCapture drawn;
    EXPECT_TRUE(wait_until([&] {
        drawn = capture_drawn(panel);
        return drawn.width > 4 && drawn.at(4, drawn.height / 2) == dark;
    })) << std::hex
        << (drawn.width > 4 ? drawn.at(4, drawn.height / 2) : 0);
    EXPECT_TRUE(save_png(drawn, (screenshot_folder() / "panel.png").string()));

    // The keys go to the level's slider: one step brighter... darker, then Page Up.
    key(VK_RIGHT);
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(31)); }))
        << program.describe();
    key(VK_PRIOR);
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(41)); }))
        << program.describe();

    // Esc closes it; a second click opens it again, and a click on the icon closes it.
    key(VK_ESCAPE);
    EXPECT_TRUE(wait_until([&] { return shown_panel(program) == nullptr; }))
        << "Esc did not close the panel";
    click_icon(tray, corner);
    EXPECT_TRUE(wait_until([&] { return shown_panel(program) != nullptr; }));
    click_icon(tray, corner);
    EXPECT_TRUE(wait_until([&] { return shown_panel(program) == nullptr; }))
        << "a second click on the icon did not close the panel";
}

TEST(Panel, ThePointerOnItsSliderDimsAndAClickOutsideClosesIt) {
    ProgramUnderTest program("overlay_opacity=20\n", L"--hidden");
    ASSERT_TRUE(program.started());
    const HWND tray = program.wait_for_window(tray_window_class);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(20)); }))
        << program.describe();

    const POINT at{400, 500};
    click_icon(tray, at);
    HWND panel = nullptr;
    ASSERT_TRUE(wait_until([&] { return (panel = shown_panel(program)) != nullptr; }));

    // A press on the level's slider where 60 lies: the overlay follows.
    AppState state;
    state.settings.overlay_opacity = 20;
    const gui::Rect slider = level_slider(state);
    click_at(panel, {gui::slider_handle_x(slider, 60), slider.center().y});
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(60)); }))
        << program.describe();
    EXPECT_NE(shown_panel(program), nullptr) << "a click on the panel closed it";

    // A press anywhere else closes it.
    RECT r{};
    GetWindowRect(panel, &r);
    mouse(MOUSEEVENTF_LEFTDOWN, {r.right + 40, r.top - 40 > 0 ? r.top - 40 : r.bottom + 40});
    mouse(MOUSEEVENTF_LEFTUP, {r.right + 40, r.top - 40 > 0 ? r.top - 40 : r.bottom + 40});
    EXPECT_TRUE(wait_until([&] { return shown_panel(program) == nullptr; }))
        << "a click outside did not close the panel";
    EXPECT_TRUE(program.dims_with(opacity_to_alpha(60)));
}

TEST(Panel, ADoubleClickOnTheIconShowsTheSettingsWindowInstead) {
    ProgramUnderTest program(nullptr, L"--hidden");
    ASSERT_TRUE(program.started());
    const HWND tray = program.wait_for_window(tray_window_class);
    ASSERT_NE(tray, nullptr);
    // The shell's double click: press, release, double click, release.
    click_icon(tray, {500, 400}, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP});
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(wait_until([&] { return shown_panel(program) == nullptr; }))
        << "the panel stayed open over the window";
}

TEST(Panel, ItsSettingsButtonShowsTheSettingsWindowInItsPlace) {
    // A copy of its own: hiding a window from here lets the window manager move the focus a
    // moment later, which would close the panel before the click.
    ProgramUnderTest program(nullptr, L"--hidden");
    ASSERT_TRUE(program.started());
    const HWND tray = program.wait_for_window(tray_window_class);
    ASSERT_NE(tray, nullptr);
    HWND window = nullptr;
    ASSERT_TRUE(wait_until([&] { return (window = program.main_window()) != nullptr; }));
    click_icon(tray, {500, 400});
    HWND panel = nullptr;
    ASSERT_TRUE(wait_until([&] { return (panel = shown_panel(program)) != nullptr; }));
    AppState state;
    const gui::GdiCanvas canvas(1, 1, 1.0f);
    const gui::Element root = panel_view(state).root;
    const gui::LayoutNode layout = gui::layout(root, panel_size, canvas, style::default_text_size);
    const auto controls = gui::collect_controls(root, layout);
    const int settings_button = gui::find_control(root, layout, controls, panel_settings_label);
    ASSERT_GE(settings_button, 0);
    click_at(panel, controls[static_cast<std::size_t>(settings_button)].node->bounds.center());
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_TRUE(wait_until([&] { return shown_panel(program) == nullptr; }));
}

TEST(Panel, AScreenReaderInAnotherProcessReadsIt) {
    ProgramUnderTest program("overlay_opacity=30\n", L"--hidden");
    ASSERT_TRUE(program.started());
    const HWND tray = program.wait_for_window(tray_window_class);
    ASSERT_NE(tray, nullptr);
    click_icon(tray, {600, 500});
    HWND panel = nullptr;
    ASSERT_TRUE(wait_until([&] { return (panel = shown_panel(program)) != nullptr; }));

    const UiaClient uia;
    ASSERT_TRUE(uia.loaded());
    const UiaClient::Node root = uia.from_window(panel);
    ASSERT_TRUE(root);
    const std::vector<std::pair<std::wstring, int>> tree = uia.named_children(root);
    const std::vector<std::pair<std::wstring, int>> expected = {
        {L"All monitors", uia_slider}, {L"Warm tint", uia_check_box}, {L"Warm tint", uia_slider},
        {L"Pause", uia_button},        {L"Settings…", uia_button},
    };
    EXPECT_EQ(tree, expected);
    // The focus starts on the level.
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(uia.flag(uia.children(root).front(), UIA_HasKeyboardFocusPropertyId), true);
}
