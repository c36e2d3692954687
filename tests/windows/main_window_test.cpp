// The real main window under Wine: its frame, its close behaviour, input through its window
// procedure, DPI changes, and the pixels it shows (saved as screenshots of the four pages).
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "gui/simulator.h"
#include "support/hosted_main_window.h"
#include "support/program_under_test.h"
#include "support/screen_capture.h"
#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/view.h"

using namespace std::chrono_literals;

namespace {

// A main window of its own for each test, driven with window messages.
struct MainWindowFixture : HostedMainWindow {
    static LPARAM at(gui::Point p) {
        return MAKELPARAM(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // Where the window shows a control: its place in the content less the scroll offset.
    gui::Rect shown(std::string_view label) const {
        gui::Rect r = bounds_of(label);
        r.y -= window->interaction().scroll;
        return r;
    }

    void click(std::string_view label) {
        const gui::Point c = shown(label).center();
        SendMessageW(hwnd(), WM_MOUSEMOVE, 0, at(c));
        SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at(c));
        SendMessageW(hwnd(), WM_LBUTTONUP, 0, at(c));
    }

    void key(WPARAM vk) { SendMessageW(hwnd(), WM_KEYDOWN, vk, 0); }

    // The Overlay page, in front and clear of Wine's tray window, for real pointer input.
    void open_for_real_pointer() {
        open(on_page(Page::Overlay));
        SetWindowPos(hwnd(), HWND_TOP, 480, 160, 0, 0, SWP_NOSIZE);
        SetForegroundWindow(hwnd());
    }

    // Where on the screen the opacity slider's handle is at `value`.
    POINT on_opacity_slider(float value) const {
        const gui::Rect slider = bounds_of("Opacity: {}%");
        return on_screen(hwnd(), {gui::slider_handle_x(slider, value), slider.center().y});
    }
};

}  // namespace

TEST_F(MainWindowFixture, FixedSizeFrameWithTitleAndNoMaximize) {
    open(on_page(Page::Overlay));
    RECT client{};
    GetClientRect(hwnd(), &client);
    EXPECT_EQ(client.right - client.left, 360);
    EXPECT_EQ(client.bottom - client.top, 560);
    EXPECT_EQ(window->scale(), 1.0f);

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_STYLE));
    EXPECT_EQ(style & WS_THICKFRAME, 0u);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE));
    EXPECT_EQ(ex_style & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), 0u);  // normal level, taskbar button

    wchar_t title[32] = {};
    GetWindowTextW(hwnd(), title, 32);
    EXPECT_STREQ(title, L"Tenebryx");
    EXPECT_EQ(FindWindowW(nullptr, L"Tenebryx"), hwnd());
    EXPECT_TRUE(IsWindowVisible(hwnd()));
}

TEST_F(MainWindowFixture, CreatedHiddenWhenAsked) {
    open(on_page(Page::Overlay), true);
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    EXPECT_EQ(FindWindowW(nullptr, L"Tenebryx"), hwnd());
}

TEST_F(MainWindowFixture, CloseRequestsHideTheWindowInTrayMode) {
    AppState s = on_page(Page::Overlay);
    s.settings.minimize_to_tray = true;
    open(std::move(s));
    // The title bar's button and Alt+F4 arrive as WM_CLOSE, the system menu and the taskbar as
    // SC_CLOSE.
    for (auto request : {std::pair<UINT, WPARAM>{WM_CLOSE, 0}, {WM_SYSCOMMAND, SC_CLOSE}}) {
        ShowWindow(hwnd(), SW_SHOW);
        (void)snapshots();
        SendMessageW(hwnd(), request.first, request.second, 0);
        EXPECT_TRUE(IsWindow(hwnd()));
        EXPECT_FALSE(IsWindowVisible(hwnd()));
        const auto sent = snapshots();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_FALSE(sent[0].force_apply);
        EXPECT_TRUE(sent[0].minimize_to_tray);
        EXPECT_FALSE(end_asked);
    }
}

TEST_F(MainWindowFixture, CloseRequestWithoutTrayModeEndsTheProcessNotTheWindow) {
    open(on_page(Page::Overlay));
    SendMessageW(hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(end_asked);
    // The window goes at once; the engine is asked to save and end the process.
    const auto sent = snapshots();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].quit);
    EXPECT_TRUE(IsWindow(hwnd()));
    EXPECT_FALSE(IsWindowVisible(hwnd()));
}

TEST_F(MainWindowFixture, PointerInputReachesTheView) {
    open(AppState{});  // no DDC/CI monitor, warning not yet acknowledged
    click("DDC/CI");
    EXPECT_EQ(program->state().settings.dim_mode, DimMode::DdcCi);
    EXPECT_EQ(page_for(program->state()), Page::DdcWarning);
    click("I Understand");
    EXPECT_TRUE(program->state().settings.ddc_warning_acknowledged);
    click("Switch to Overlay");
    EXPECT_EQ(program->state().settings.dim_mode, DimMode::Overlay);

    // A drag on the opacity slider, ending outside the window, sends one snapshot a step.
    (void)snapshots();
    const gui::Rect slider = bounds_of("Opacity: {}%");
    const int y = static_cast<int>(slider.center().y);
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<int>(slider.x), y));
    for (int v = 1; v <= 30; ++v) {
        const int x =
            static_cast<int>(std::lround(gui::slider_handle_x(slider, static_cast<float>(v))));
        SendMessageW(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    SendMessageW(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, y));  // past the right edge
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(500, y));
    EXPECT_EQ(program->state().settings.overlay_opacity, 100.0f);
    const auto sent = snapshots();
    ASSERT_EQ(sent.size(), 31u);
    EXPECT_EQ(sent[29].overlay_opacity, 30.0f);
    for (const auto& s : sent) EXPECT_FALSE(s.force_apply);
}

// Two quick clicks on the same spot arrive as a press and a double-click: each one counts.
TEST_F(MainWindowFixture, QuickSecondClickCountsAsAClick) {
    open(on_page(Page::Overlay));
    const LPARAM box = at(shown("Start with Windows").center());
    SendMessageW(hwnd(), WM_MOUSEMOVE, 0, box);
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, box);
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, box);
    EXPECT_TRUE(program->state().settings.start_with_windows);
    SendMessageW(hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, box);
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, box);
    EXPECT_FALSE(program->state().settings.start_with_windows);
}

TEST_F(MainWindowFixture, LosingThePointerMidDragEndsTheDrag) {
    open(on_page(Page::Overlay));
    const gui::Rect slider = bounds_of("Opacity: {}%");
    const int y = static_cast<int>(slider.center().y);
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(static_cast<int>(slider.center().x), y));
    EXPECT_EQ(GetCapture(), hwnd());
    EXPECT_EQ(program->state().settings.overlay_opacity, 50.0f);
    // Another window takes the pointer; later moves without the button change nothing.
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    SetCapture(other);
    SendMessageW(hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<int>(slider.x) + 2, y));
    EXPECT_EQ(program->state().settings.overlay_opacity, 50.0f);
    ReleaseCapture();
    DestroyWindow(other);
}

// A move that arrives while the last one is being taken in can be merged into it and lost
// (Wine does so), leaving a move with a stale point: while the button is really held on a
// slider, the window follows where the pointer is.
TEST_F(MainWindowFixture, DragFollowsThePointerPastAStaleMove) {
    open_for_real_pointer();
    auto at = [this](float v) { return on_opacity_slider(v); };
    auto opacity = [this] { return program->state().settings.overlay_opacity; };

    mouse(0, at(0));
    mouse(MOUSEEVENTF_LEFTDOWN, at(0));
    mouse(0, at(40));
    ASSERT_TRUE(wait_until([&] { return opacity() == 40.0f; }, 5s)) << opacity();
    POINT stale = at(10);
    ScreenToClient(hwnd(), &stale);
    SendMessageW(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(stale.x, stale.y));
    EXPECT_EQ(opacity(), 40.0f);
    mouse(MOUSEEVENTF_LEFTUP, at(40));
    EXPECT_TRUE(wait_until([&] { return GetCapture() != hwnd(); }, 5s));
    EXPECT_EQ(opacity(), 40.0f);
}

// A move merged into one already being taken in leaves no message at all: while the button
// holds a slider, the window still goes where the pointer went. Here no move message is ever
// handed to the window after the press; only its timers are.
TEST_F(MainWindowFixture, DragFollowsThePointerWhenItsMoveIsLost) {
    open_for_real_pointer();
    auto at = [this](float v) { return on_opacity_slider(v); };
    auto opacity = [this] { return program->state().settings.overlay_opacity; };

    mouse(0, at(0));
    mouse(MOUSEEVENTF_LEFTDOWN, at(0));
    ASSERT_TRUE(wait_until([&] { return GetCapture() == hwnd(); }, 5s));
    // The move, sent without taking in any message.
    const POINT to = at(40);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((to.x * 65536LL + GetSystemMetrics(SM_CXSCREEN) - 1) /
                                    GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = static_cast<LONG>((to.y * 65536LL + GetSystemMetrics(SM_CYSCREEN) - 1) /
                                    GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ASSERT_EQ(SendInput(1, &input, sizeof(input)), 1u);
    // Only the window's timers are taken in meanwhile.
    EXPECT_TRUE(wait_until([&] { return opacity() == 40.0f; }, 5s,
                           [&] {
                               MSG message;
                               while (
                                   PeekMessageW(&message, hwnd(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
                                   DispatchMessageW(&message);
                               }
                               Sleep(5);
                           }))
        << opacity();
    mouse(MOUSEEVENTF_LEFTUP, at(40));
    EXPECT_TRUE(wait_until([&] { return GetCapture() != hwnd(); }, 5s));
    EXPECT_EQ(opacity(), 40.0f);
}

TEST_F(MainWindowFixture, KeyboardMovesFocusAndPresses) {
    open(on_page(Page::Overlay));
    key(VK_TAB);  // "Minimize to Tray"
    key(VK_SPACE);
    EXPECT_TRUE(program->state().settings.minimize_to_tray);
    for (int i = 0; i < 7; ++i) key(VK_TAB);  // ... "Opacity: {}%"
    key(VK_END);
    key(VK_LEFT);
    EXPECT_EQ(program->state().settings.overlay_opacity, 99.0f);
    key(VK_HOME);
    EXPECT_EQ(program->state().settings.overlay_opacity, 0.0f);
    // The focus ring is part of the frame.
    const gui::Rect ring = bounds_of("Opacity: {}%").inflated(2);
    EXPECT_TRUE(
        std::any_of(window->frame().begin(), window->frame().end(), [&](const gui::DrawOp& op) {
            const auto* r = std::get_if<gui::StrokeRect>(&op);
            return r && r->rect == ring;
        }));
}

// The frame is painted off screen and shown in one blit: the screen shows the theme's
// colours where the layout put them.
TEST_F(MainWindowFixture, ScreenShowsThePaintedFrame) {
    open(on_page(Page::Overlay));
    const gui::Theme theme = style::dark_theme();
    EXPECT_TRUE(shows(2, 2, rgb_of(theme.background)));
    const gui::Rect overlay_tab = bounds_of("Overlay");
    const gui::Rect ddc_tab = bounds_of("DDC/CI");
    EXPECT_TRUE(shows(static_cast<int>(overlay_tab.x) + 4, static_cast<int>(overlay_tab.y) + 4,
                      rgb_of(theme.primary.base)));
    EXPECT_TRUE(shows(static_cast<int>(ddc_tab.x) + 4, static_cast<int>(ddc_tab.y) + 4,
                      rgb_of(theme.secondary.base)));
    // Hovering the second tab shows its stronger shade.
    SendMessageW(hwnd(), WM_MOUSEMOVE, 0, at(ddc_tab.center()));
    EXPECT_TRUE(shows(static_cast<int>(ddc_tab.x) + 4, static_cast<int>(ddc_tab.y) + 4,
                      rgb_of(theme.secondary.hover)));
}

TEST_F(MainWindowFixture, DpiChangeKeepsTheLogicalSize) {
    open(on_page(Page::Overlay));
    RECT suggested{};
    GetWindowRect(hwnd(), &suggested);
    SendMessageW(hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    GetClientRect(hwnd(), &client);
    EXPECT_EQ(client.right, 540);
    EXPECT_EQ(client.bottom, 840);
    EXPECT_EQ(window->scale(), 1.5f);
    // Input is read in logical pixels: a click on the physical centre of a tab hits it.
    const gui::Rect ddc_tab = bounds_of("DDC/CI");
    const LPARAM physical = MAKELPARAM(static_cast<int>(ddc_tab.center().x * 1.5f),
                                       static_cast<int>(ddc_tab.center().y * 1.5f));
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, physical);
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, physical);
    EXPECT_EQ(program->state().settings.dim_mode, DimMode::DdcCi);
    EXPECT_TRUE(shows(539, 2, rgb_of(style::dark_theme().background)));
}

// The DDC/CI page is taller than the window: the real wheel message scrolls it so that the
// footer shows, the indicator moves to the bottom, and clicks hit what the window now shows.
TEST_F(MainWindowFixture, WheelScrollsATallPage) {
    open(on_page(Page::Ddc));
    const gui::Theme theme = style::dark_theme();
    const float overflow = gui::content_height(window->layout()) - 560;
    ASSERT_GT(overflow, 0);
    const gui::Rect donate = bounds_of("Donate");
    ASSERT_GT(donate.bottom(), 560);                              // below the bottom edge
    EXPECT_TRUE(shows(355, 10, rgb_of(theme.scroll_indicator)));  // at the top of the track

    RECT frame{};
    GetWindowRect(hwnd(), &frame);
    const LPARAM pointer = MAKELPARAM(frame.left + 180, frame.top + 300);  // screen coordinates
    for (int notch = 0; notch < 4; ++notch) {
        SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                     pointer);
    }
    EXPECT_FLOAT_EQ(window->interaction().scroll, overflow);
    const gui::Rect now = shown("Donate");
    EXPECT_FLOAT_EQ(now.bottom(), 550);
    EXPECT_TRUE(shows(static_cast<int>(now.x) + 4, static_cast<int>(now.y) + 4,
                      rgb_of(theme.primary.base)));
    EXPECT_TRUE(shows(355, 550, rgb_of(theme.scroll_indicator)));  // at the bottom of the track
    EXPECT_TRUE(shows(355, 10, rgb_of(theme.background)));

    click("Enable Blue Light Filter");
    EXPECT_TRUE(program->state().settings.blue_light_enabled);

    // Turning the wheel back brings the header back where it was.
    SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(4 * WHEEL_DELTA)), pointer);
    EXPECT_EQ(window->interaction().scroll, 0);
    click("❌ Quit App");
    EXPECT_TRUE(end_asked);
}

// The engine's news is posted from its own thread: after "🔄 Rescan DDC" has found nothing, the
// window wakes without input and shows the not-detected page. News posted before the window
// exists arrives as soon as it does.
TEST_F(MainWindowFixture, PageFollowsTheEngineWithoutInput) {
    auto mailbox = std::make_shared<MessageQueue<Message>>();
    auto engine_reports = [&mailbox](bool available) {  // from a thread of its own
        std::thread([&] {
            mailbox->post(from_engine(DdcAvailabilityFound{available, std::nullopt}));
        }).join();
    };
    auto has_control = [this](std::string_view label) {
        const auto controls = gui::collect_controls(window->root(), window->layout());
        return gui::find_control(window->root(), window->layout(), controls, label) >= 0;
    };

    engine_reports(true);  // a monitor found while start-up was still under way
    open(on_page(Page::DdcNotDetected), false, mailbox);
    EXPECT_TRUE(wait_until([&] { return has_control("Brightness: {}%"); }, 5s));

    click("🔄 Rescan DDC");
    ASSERT_TRUE(has_control("Brightness: {}%"));
    engine_reports(false);  // once the rescan has found nothing
    EXPECT_TRUE(wait_until([&] { return has_control("Switch to Overlay"); }, 5s));
    EXPECT_TRUE(shows(static_cast<int>(shown("Switch to Overlay").x) + 4,
                      static_cast<int>(shown("Switch to Overlay").y) + 4,
                      rgb_of(style::dark_theme().primary.base)));
    EXPECT_EQ(program->state().ddc_available, false);
}

// One screenshot of each page, as a user sees it, and of the DDC/CI page scrolled to its end.
// They go to $TENEBRYX_SCREENSHOTS when set (scripts/screenshots points it at docs/), else
// beside the test.
TEST_F(MainWindowFixture, ScreenshotsOfTheFourPages) {
    struct Shot {
        const char* file;
        Page page;
        bool scrolled = false;
    };
    const std::filesystem::path folder = screenshot_folder();
    const gui::Theme theme = style::dark_theme();
    for (const Shot shot :
         {Shot{"page-overlay.png", Page::Overlay}, Shot{"page-ddc-warning.png", Page::DdcWarning},
          Shot{"page-ddc-not-detected.png", Page::DdcNotDetected}, Shot{"page-ddc.png", Page::Ddc},
          Shot{"page-ddc-scrolled.png", Page::Ddc, true}}) {
        SCOPED_TRACE(shot.file);
        AppState s = on_page(shot.page);
        s.settings.overlay_opacity = 30;
        s.settings.warmth_intensity = 25;
        s.settings.blue_light_enabled = true;
        s.settings.minimize_to_tray = true;
        s.settings.ddc_brightness = 70;
        s.settings.ddc_contrast = 55;
        window.reset();
        open(std::move(s));
        SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_TRUE(shows(2, 2, rgb_of(theme.background)));
        gui::Rect box = bounds_of("Enable Blue Light Filter");
        if (shot.scrolled) {
            SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-4 * WHEEL_DELTA)),
                         0);
            ASSERT_GT(window->interaction().scroll, 0);
            box = shown("Enable Blue Light Filter");
        }
        // The checked blue-light box is the accent colour at its corner's inside.
        ASSERT_TRUE(
            shows(static_cast<int>(box.x) + 3, static_cast<int>(box.y) + 3, rgb_of(theme.accent)));
        const ScreenCapture capture = capture_client(hwnd());
        EXPECT_EQ(capture.width, 360);
        EXPECT_EQ(capture.height, 560);
        EXPECT_TRUE(save_png(capture, (folder / shot.file).string()));
    }
}

// The schedule's page, as drawn by the real window: its switch on in the accent colour, at its
// top and scrolled to its end.
TEST_F(MainWindowFixture, ScreenshotsOfTheSchedulePage) {
    const std::filesystem::path folder = screenshot_folder();
    const gui::Theme theme = style::dark_theme();
    AppState s = on_page(Page::Overlay);
    s.schedule_shown = true;
    s.settings.schedule.enabled = true;
    s.settings.schedule.bounds = NightBounds::Sun;
    s.settings.schedule.location = built_in_cities()[0].location;
    s.settings.presence.idle.enabled = true;
    s.settings.presence.programs = {{"game.exe", ProgramAction::Pause, 0},
                                    {"photos.exe", ProgramAction::UseLevel, 30}};
    s.other_program = "editor.exe";
    open(std::move(s));
    SetWindowPos(hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const gui::Rect box = bounds_of("Follow the time of day");
    ASSERT_TRUE(
        shows(static_cast<int>(box.x) + 3, static_cast<int>(box.y) + 3, rgb_of(theme.accent)));
    EXPECT_TRUE(save_png(capture_client(hwnd()), (folder / "page-schedule.png").string()));
    SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-40 * WHEEL_DELTA)), 0);
    ASSERT_GT(window->interaction().scroll, 0);
    const gui::Rect done = shown("Done");
    ASSERT_TRUE(shows(static_cast<int>(done.x) + 6, static_cast<int>(done.center().y),
                      rgb_of(theme.primary.base)));
    EXPECT_TRUE(save_png(capture_client(hwnd()), (folder / "page-schedule-scrolled.png").string()));
}

// Keys pressed on a real keyboard while a shortcut's button waits for them become the shortcut,
// with the modifiers then held, whether Alt makes them system keys or not.
TEST_F(MainWindowFixture, RecordingAShortcutTakesTheKeysPressed) {
    open_for_real_pointer();
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd(); }, 5s));
    auto press = [](std::initializer_list<WORD> keys) {
        std::vector<INPUT> inputs;
        for (WORD k : keys) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = k;
            inputs.push_back(i);
        }
        for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = *k;
            i.ki.dwFlags = KEYEVENTF_KEYUP;
            inputs.push_back(i);
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    };
    const auto& shortcuts = [this] { return program->state().settings.shortcuts; };

    click("Shortcuts");
    click("Ctrl+Alt+PageUp");
    ASSERT_EQ(program->state().recording, ShortcutAction::Brighter);
    press({VK_CONTROL, VK_SHIFT, VK_F9});
    const Shortcut ctrl_shift_f9{modifier_ctrl | modifier_shift, VK_F9};
    EXPECT_TRUE(wait_until([&] { return shortcuts()[1] == ctrl_shift_f9; }, 5s));

    click("Ctrl+Alt+End");
    press({VK_MENU, 'P'});  // a system key: Alt is held
    EXPECT_TRUE(wait_until([&] { return shortcuts()[2] == Shortcut{modifier_alt, 'P'}; }, 5s));
    EXPECT_FALSE(program->state().recording);

    // Each became a snapshot for the engine (and so for the settings file).
    const auto sent = snapshots();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().shortcuts[1], ctrl_shift_f9);
    EXPECT_EQ(sent.back().shortcuts[2], (Shortcut{modifier_alt, 'P'}));
}

TEST_F(MainWindowFixture, ShowingAndHidingActOnTheMainWindowNeverOnOneOfTheSameTitle) {
    Effects show;
    show.show_main_window = true;
    show.send = false;
    int shown = 0;
    Surroundings surroundings;
    surroundings.window_shown = [&] { ++shown; };
    const AppState state = on_page(Page::Overlay);
    perform_effects(state, show, nullptr, surroundings);  // no main window yet: nothing happens
    EXPECT_EQ(shown, 0);

    open(on_page(Page::Overlay), true);
    // A window that only shares the title, as an Explorer window on a folder named so would.
    const HWND decoy = CreateWindowExW(0, L"STATIC", L"Tenebryx", WS_OVERLAPPEDWINDOW, 10, 10, 300,
                                       200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(decoy, nullptr);
    // The decoy comes first in the z-order, where a search by title finds it.
    SetWindowPos(decoy, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(FindWindowW(nullptr, L"Tenebryx"), decoy);
    for (int start : {SW_HIDE, SW_MINIMIZE, SW_SHOWNOACTIVATE}) {
        ShowWindow(hwnd(), start);
        perform_effects(state, show, hwnd(), surroundings);
        EXPECT_TRUE(IsWindowVisible(hwnd())) << start;
        EXPECT_FALSE(IsIconic(hwnd())) << start;
        EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd(); }, 5s)) << start;
        EXPECT_FALSE(IsWindowVisible(decoy)) << start;
    }
    EXPECT_EQ(shown, 3);

    Effects hide;
    hide.hide_main_window = true;
    hide.send = false;
    perform_effects(state, hide, hwnd(), surroundings);
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    EXPECT_EQ(shown, 3);

    // Effects that ask neither leave the window as it is.
    Effects other;
    other.send = false;
    other.show_level = true;
    perform_effects(state, other, hwnd(), surroundings);
    EXPECT_FALSE(IsWindowVisible(hwnd()));
    EXPECT_EQ(shown, 3);
    DestroyWindow(decoy);
}
