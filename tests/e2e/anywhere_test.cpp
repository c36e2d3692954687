// Dimming from anywhere, driven from outside as a user would: keys pressed while another
// program has the keyboard, the tray icon's menu and wheel, and what the main window then shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "desktop/tray.h"
#include "engine/overlay.h"
#include "support/program_under_test.h"
#include "support/screen_capture.h"
#include "support/windows_probe.h"
#include "ui/view.h"

namespace {

// Presses keys as a keyboard does: the modifiers, the key, then all released.
void press(std::initializer_list<WORD> modifiers, WORD key) {
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags =
            (up ? KEYEVENTF_KEYUP : 0) |
            (vk == VK_PRIOR || vk == VK_NEXT || vk == VK_END ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(input);
    };
    for (WORD m : modifiers) add(m, false);
    add(key, false);
    add(key, true);
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) add(*m, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void ctrl_alt(WORD key) {
    press({VK_CONTROL, VK_MENU}, key);
}

AppState overlay_at(float opacity) {
    AppState s;
    s.settings.overlay_opacity = opacity;
    return s;
}

// No dimming window shows.
bool undimmed(const ProgramUnderTest& program) {
    for (HWND overlay : program.windows(L"PureGdiOverlay", nullptr)) {
        if (IsWindowVisible(overlay)) return false;
    }
    return true;
}

}  // namespace

TEST(DimmingFromAnywhere, ShortcutsStepAndPauseTheOverlayAndTheWindowFollows) {
    ProgramUnderTest program("overlay_opacity=40\n");
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(40)); }))
        << program.describe();

    // Another program has the keyboard: the keys still reach us.
    const HWND other =
        CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500,
                        100, 200, 100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == other; }));

    ctrl_alt(VK_NEXT);  // darker
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(45)); }))
        << program.describe();
    // The level window shows the new level for a moment, and goes by itself; the other
    // program keeps the keyboard.
    const std::vector<HWND> levels = program.windows(L"TenebryxLevel", nullptr);
    ASSERT_EQ(levels.size(), 1u);
    const HWND level = levels.front();
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(level) != FALSE; }));
    EXPECT_NE(GetForegroundWindow(), level);
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(level) == FALSE; }));
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_TRUE(wait_until(
        [&] { return DrawnWindow(overlay_at(45)).window_shows(window, "Opacity: 45%"); }));

    ctrl_alt(VK_END);  // pause: the level is kept, and the window says it is paused
    EXPECT_TRUE(wait_until([&] { return undimmed(program); })) << program.describe();
    AppState paused = overlay_at(45);
    paused.paused = true;
    EXPECT_TRUE(wait_until([&] {
        const DrawnWindow drawn(paused);
        return drawn.window_shows(window, paused_text) &&
               drawn.window_shows(window, "Opacity: 45%");
    })) << DrawnWindow(paused).difference(window, paused_text);

    ctrl_alt(VK_PRIOR);  // brighter, which resumes
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(40)); }))
        << program.describe();
    EXPECT_TRUE(wait_until(
        [&] { return DrawnWindow(overlay_at(40)).window_shows(window, "Opacity: 40%"); }));

    // The level is remembered; the pause was for this run only.
    EXPECT_TRUE(wait_until(
        [&] {
            const auto file = program.settings_file();
            return file && file->find("overlay_opacity=40\n") != std::string::npos;
        },
        std::chrono::seconds(15)));
    DestroyWindow(other);
}

TEST(DimmingFromAnywhere, AShortcutAnotherProgramHoldsIsShownAsTaken) {
    // This test holds the pause's keys before the program starts.
    ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, VK_END));
    ProgramUnderTest program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);

    AppState page;
    page.shortcuts_shown = true;
    page.shortcut_states = {ShortcutState::Held, ShortcutState::Held, ShortcutState::Taken};
    click_at(window, DrawnWindow(AppState{}).bounds("Shortcuts").center());
    EXPECT_TRUE(wait_until([&] {
        return DrawnWindow(page).window_shows(window, shortcut_taken_text);
    })) << DrawnWindow(page).difference(window, shortcut_taken_text);
    UnregisterHotKey(nullptr, 1);

    // The others work.
    ctrl_alt(VK_NEXT);
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(5)); }))
        << program.describe();
}

TEST(DimmingFromAnywhere, TheTrayMenusQuickLevelsAndPauseAndTheWheelOverTheIcon) {
    // The pointer rests where the shell will report the icon from the start, and nothing moves
    // it afterwards. A pointer moved by the test just before the wheel turns is not settled:
    // the display may still report its old place for a moment, and a look then finds it off
    // the icon, which lets the wheel go, as a user's pointer leaving the icon would.
    const POINT on_icon{700, 500};
    ASSERT_TRUE(SetCursorPos(on_icon.x, on_icon.y));
    ProgramUnderTest program("overlay_opacity=10\n", L"--hidden");
    ASSERT_TRUE(program.started());
    const HWND tray = program.wait_for_window(tray_window_class);
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(10)); }))
        << program.describe();

    // Picks an item of the menu by its place among the items that are not separators: the
    // dimming in force, Off, 25 %, 50 %, 75 %, Pause dimming, Show App, Exit.
    auto choose = [&](int position) {
        PostMessageW(tray, tray_callback_message, tray_icon_id, WM_RBUTTONUP);
        std::vector<HWND> menus;
        ASSERT_TRUE(wait_until([&] {
            menus.clear();
            for (HWND m : program.windows(L"#32768", nullptr)) {
                if (IsWindowVisible(m)) menus.push_back(m);
            }
            return !menus.empty();
        })) << "the menu did not open";
        for (int i = 0; i <= position; ++i) PostMessageW(menus.front(), WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menus.front(), WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(wait_until([&] {
            for (HWND m : program.windows(L"#32768", nullptr)) {
                if (IsWindowVisible(m)) return false;
            }
            return true;
        }));
    };

    choose(3);  // 50 %
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(50)); }))
        << program.describe();
    choose(5);  // Pause dimming
    EXPECT_TRUE(wait_until([&] { return undimmed(program); })) << program.describe();
    choose(5);  // and resume
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(50)); }))
        << program.describe();

    // The pointer rests on the icon (the shell reports it there) and the wheel turns toward
    // the user: a step darker.
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_EQ(cursor.x, on_icon.x);
    ASSERT_EQ(cursor.y, on_icon.y);
    // Sent, not posted: once it returns, the icon has taken the move (and holds the wheel).
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(tray, tray_callback_message, tray_icon_id, WM_MOUSEMOVE,
                                  SMTO_BLOCK, 5000, &answer),
              0);
    INPUT wheel{};
    wheel.type = INPUT_MOUSE;
    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
    wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    ASSERT_EQ(SendInput(1, &wheel, sizeof wheel), 1u);
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(55)); }))
        << program.describe();

    // The window, shown from the tray, shows the same level.
    choose(6);  // Show App
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(wait_until(
        [&] { return DrawnWindow(overlay_at(55)).window_shows(window, "Opacity: 55%"); }));
}
