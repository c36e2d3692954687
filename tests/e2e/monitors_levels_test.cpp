// Each monitor its own level, on two monitors side by side (the stand-in Xinerama heads:
// 1280x800 at 0,0 and 1024x768 to its right): the panel at the tray icon shows a row for each,
// and a drag of one row, or a shortcut with the pointer over one monitor, dims that monitor
// alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "base/utf.h"
#include "desktop/tray.h"
#include "engine/overlay.h"
#include "gui/gdi_canvas.h"
#include "gui/input.h"
#include "gui/layout.h"
#include "support/monitor_heads.h"
#include "support/program_under_test.h"
#include "support/windows_probe.h"
#include "ui/panel_view.h"
#include "ui/panel_window.h"
#include "ui/style.h"

namespace {

// Both monitors dim with their own level from the start (the shared 20 % until each is moved).
constexpr const char* per_monitor_settings = "same_level=false\noverlay_opacity=20\n";

// Each monitor has exactly one shown dimming window covering it, at its own alpha.
bool monitors_dimmed(const std::vector<SeenDimmingWindow>& windows,
                     const std::vector<int>& alphas) {
    if (windows.size() != TWO_HEADS.size()) return false;
    for (std::size_t i = 0; i < TWO_HEADS.size(); ++i) {
        int over = 0;
        for (const SeenDimmingWindow& s : windows) {
            if (EqualRect(&s.rect, &TWO_HEADS[i]) && s.visible && s.alpha == alphas[i]) ++over;
        }
        if (over != 1) return false;
    }
    return true;
}

HWND shown_panel(const ProgramUnderTest& program) {
    for (HWND w : program.windows(to_wide(panel_window_class).c_str(), nullptr)) {
        if (IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The state the panel shows on the two monitors: a row for each.
AppState two_rows() {
    AppState state;
    state.settings.same_level = false;
    state.settings.overlay_opacity = 20;
    for (int i = 0; i < 2; ++i) {
        DisplayInfo d;
        d.number = i + 1;
        d.name = "Display " + std::to_string(i + 1);
        d.key = "display:" + std::to_string(i + 1);
        d.rect = {TWO_HEADS[i].left, TWO_HEADS[i].top, TWO_HEADS[i].right, TWO_HEADS[i].bottom};
        d.primary = i == 0;
        state.displays.push_back(d);
    }
    return state;
}

// Where the panel draws the slider of the monitor's row (`row` from 0), at 96 DPI.
gui::Rect row_slider(const AppState& state, std::size_t row) {
    const gui::GdiCanvas canvas(1, 1, 1.0f);
    const gui::Element root = panel_view(state).root;
    const gui::LayoutNode layout =
        gui::layout(root, panel_size_for(state), canvas, style::default_text_size);
    std::vector<gui::Rect> sliders;
    for (const gui::Control& c : gui::collect_controls(root, layout)) {
        if (c.element->kind == gui::ElementKind::Slider) sliders.push_back(c.node->bounds);
    }
    return sliders.at(row);
}

void ctrl_alt(WORD key) {
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) |
                           (vk == VK_PRIOR || vk == VK_NEXT ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(input);
    };
    add(VK_CONTROL, false);
    add(VK_MENU, false);
    add(key, false);
    add(key, true);
    add(VK_MENU, true);
    add(VK_CONTROL, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

using LevelsPerMonitor = TwoHeadsTest;

}  // namespace

TEST_F(LevelsPerMonitor, ADragOfTheSecondMonitorsRowInThePanelDimsItAlone) {
    ProgramUnderTest program(per_monitor_settings, L"--hidden");
    ASSERT_TRUE(program.started());
    const HWND tray = program.wait_for_window(tray_window_class);
    ASSERT_NE(tray, nullptr);
    const int at_20 = opacity_to_alpha(20);
    std::vector<SeenDimmingWindow> seen;
    ASSERT_TRUE(wait_until(
        [&] {
            return monitors_dimmed(seen = dimming_windows(program), {at_20, at_20});
        },
        std::chrono::seconds(30)))
        << describe(seen);

    // A click on the icon with the pointer on the first monitor: the panel opens there with
    // a row for each monitor, as tall as two rows need.
    const POINT at{400, 500};
    SetCursorPos(at.x, at.y);
    PostMessageW(tray, tray_callback_message, tray_icon_id, WM_LBUTTONDOWN);
    PostMessageW(tray, tray_callback_message, tray_icon_id, WM_LBUTTONUP);
    const AppState state = two_rows();
    const LONG two_rows_tall = static_cast<LONG>(panel_size_for(state).height);
    HWND panel = nullptr;
    RECT r{};
    ASSERT_TRUE(wait_until([&] {
        panel = shown_panel(program);
        return panel && GetWindowRect(panel, &r) && r.bottom - r.top == two_rows_tall;
    })) << "the panel did not open with a row for each monitor: "
        << (panel ? r.bottom - r.top : 0) << " tall, not " << two_rows_tall;
    const RECT work = {0, 0, 1280, 800};
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);

    // The second row's handle dragged from 20 to 60: that monitor alone follows.
    const gui::Rect slider = row_slider(state, 1);
    const float y = slider.center().y;
    const POINT from = on_screen(panel, {gui::slider_handle_x(slider, 20), y});
    const POINT middle = on_screen(panel, {gui::slider_handle_x(slider, 40), y});
    const POINT to = on_screen(panel, {gui::slider_handle_x(slider, 60), y});
    mouse(0, from);
    mouse(MOUSEEVENTF_LEFTDOWN, from);
    mouse(0, middle);
    mouse(0, to);
    mouse(MOUSEEVENTF_LEFTUP, to);
    EXPECT_TRUE(wait_until([&] {
        return monitors_dimmed(seen = dimming_windows(program), {at_20, opacity_to_alpha(60)});
    })) << describe(seen);
    EXPECT_NE(shown_panel(program), nullptr) << "the drag closed the panel";
}

TEST_F(LevelsPerMonitor, AShortcutWithThePointerOverTheSecondMonitorStepsItAlone) {
    ProgramUnderTest program(per_monitor_settings, L"--hidden");
    ASSERT_TRUE(program.started());
    const int at_20 = opacity_to_alpha(20);
    std::vector<SeenDimmingWindow> seen;
    ASSERT_TRUE(wait_until(
        [&] {
            return monitors_dimmed(seen = dimming_windows(program), {at_20, at_20});
        },
        std::chrono::seconds(30)))
        << describe(seen);
    ASSERT_TRUE(wait_until([&] { return program.engine_is_cycling(); }));

    // Darker over the second monitor: it alone goes one step darker.
    SetCursorPos(1800, 300);
    ctrl_alt(VK_NEXT);
    EXPECT_TRUE(wait_until([&] {
        return monitors_dimmed(seen = dimming_windows(program), {at_20, opacity_to_alpha(25)});
    })) << describe(seen);
    // Brighter over the first: the first alone comes up a step.
    SetCursorPos(300, 300);
    ctrl_alt(VK_PRIOR);
    EXPECT_TRUE(wait_until([&] {
        return monitors_dimmed(seen = dimming_windows(program),
                               {opacity_to_alpha(15), opacity_to_alpha(25)});
    })) << describe(seen);
}
