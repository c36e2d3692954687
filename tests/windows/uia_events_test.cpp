// The events the window's provider raises, seen through a stand-in uiautomationcore.dll that
// records them (in a prefix of this test's own): nothing while no client listens; values,
// toggles and focus as they change; a new shape of the tree after a change of page; the press
// of a button; and the providers let go when the window goes.
#include <cmath>
#include <sstream>

#include "support/hosted_main_window.h"
#include "support/uia_client.h"

using namespace std::chrono_literals;

namespace {

struct UiaEventsTest : HostedMainWindow {
    using ListenFn = void(WINAPI*)(BOOL);
    using TakeFn = int(WINAPI*)(char*, int);

    HMODULE library =
        LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    ListenFn listen = library ? reinterpret_cast<ListenFn>(reinterpret_cast<void*>(
                                    GetProcAddress(library, "StandinUiaListen")))
                              : nullptr;
    TakeFn take_events = library ? reinterpret_cast<TakeFn>(reinterpret_cast<void*>(
                                       GetProcAddress(library, "StandinUiaTake")))
                                 : nullptr;
    std::unique_ptr<WindowProviders> providers;

    void open(AppState state, bool listening) {
        ASSERT_TRUE(listen && take_events) << "not the stand-in uiautomationcore.dll";
        listen(listening ? TRUE : FALSE);
        HostedMainWindow::open(std::move(state));
        providers = std::make_unique<WindowProviders>(window->automation_provider());
        ASSERT_TRUE(providers->valid());
        (void)events();
    }

    // The events recorded since the last call, one line each.
    std::vector<std::string> events() {
        std::string text(1 << 16, '\0');
        const int n = take_events(text.data(), static_cast<int>(text.size()));
        EXPECT_GE(n, 0);
        text.resize(static_cast<std::size_t>(std::max(n, 0)));
        std::vector<std::string> out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) out.push_back(line);
        return out;
    }

    using Lines = std::vector<std::string>;
};

}  // namespace

TEST_F(UiaEventsTest, NothingIsRaisedWhileNoClientListens) {
    open(on_page(Page::Overlay), false);
    EXPECT_EQ(providers->set_range_value(L"Opacity", 30), S_OK);
    EXPECT_EQ(providers->toggle(L"Minimize to Tray"), S_OK);
    EXPECT_EQ(providers->select(L"DDC/CI"), S_OK);
    EXPECT_EQ(program->state().settings.overlay_opacity, 30.0f);
    EXPECT_EQ(events(), Lines{});
}

TEST_F(UiaEventsTest, ValueAndToggleChangesAreRaised) {
    AppState s = on_page(Page::Overlay);
    s.settings.overlay_opacity = 50;
    open(std::move(s), true);
    EXPECT_EQ(providers->set_range_value(L"Opacity", 30), S_OK);
    EXPECT_EQ(events(), (Lines{"property 30047 \"Opacity\" 50 -> 30",
                               "property 30045 \"Opacity\" \"50 %\" -> \"30 %\""}));
    // A press with the mouse is told the same way, and moves the focus to the slider.
    SetFocus(hwnd());
    ASSERT_EQ(GetFocus(), hwnd());
    const gui::Rect slider = bounds_of("Opacity: {}%");
    const int y = static_cast<int>(slider.center().y);
    const int x = static_cast<int>(std::lround(gui::slider_handle_x(slider, 31)));
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(events(), (Lines{"property 30047 \"Opacity\" 30 -> 31",
                               "property 30045 \"Opacity\" \"30 %\" -> \"31 %\"",
                               "event 20005 \"Opacity\""}));

    EXPECT_EQ(providers->toggle(L"Start with Windows"), S_OK);
    EXPECT_EQ(events(), Lines{"property 30086 \"Start with Windows\" 0 -> 1"});
}

// Focus moves are told while the window has the keyboard focus, on the control that has it.
TEST_F(UiaEventsTest, FocusMovesAreRaised) {
    open(on_page(Page::Overlay), true);
    SetFocus(hwnd());
    ASSERT_EQ(GetFocus(), hwnd());
    SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);
    SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(events(),
              (Lines{"event 20005 \"Minimize to Tray\"", "event 20005 \"Start with Windows\""}));
    EXPECT_EQ(providers->set_focus(L"Donate"), S_OK);
    EXPECT_EQ(events(), Lines{"event 20005 \"Donate\""});
    // Space on the focused check box: its new state, no focus move.
    SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);  // round to "Minimize to Tray"
    (void)events();
    SendMessageW(hwnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(events(), Lines{"property 30086 \"Minimize to Tray\" 0 -> 1"});
}

// Another page is another tree: the root says so, and the focus, kept by its place, is told
// on the control now there.
TEST_F(UiaEventsTest, ChangeOfPageChangesTheTree) {
    open(on_page(Page::Overlay), true);
    EXPECT_EQ(providers->select(L"DDC/CI"), S_OK);
    EXPECT_EQ(events(), Lines{"structure 2 (root)"});

    SetFocus(hwnd());
    SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);
    for (int i = 0; i < 3; ++i) SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);  // "Overlay" tab
    (void)events();
    SendMessageW(hwnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(events(), (Lines{"structure 2 (root)", "event 20005 \"Overlay\""}));
}

TEST_F(UiaEventsTest, InvokeIsToldBeforeTheButtonActs) {
    open(on_page(Page::DdcWarning), true);
    EXPECT_EQ(providers->invoke(L"I Understand"), S_OK);
    EXPECT_TRUE(wait_until([&] { return program->state().settings.ddc_warning_acknowledged; }, 5s));
    EXPECT_EQ(events(), (Lines{"event 20009 \"I Understand\"", "structure 2 (root)"}));
}

TEST_F(UiaEventsTest, ProvidersAreLetGoWithTheWindow) {
    open(on_page(Page::Overlay), false);
    const auto held = providers->control(L"Donate");
    window.reset();
    EXPECT_EQ(events(), Lines{"disconnect (root)"});
    VARIANT name;
    VariantInit(&name);
    EXPECT_EQ(held->GetPropertyValue(UIA_NamePropertyId, &name), gui::uia::element_gone);
}
