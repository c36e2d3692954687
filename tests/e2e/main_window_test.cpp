// The built program driven from outside, as a user would: real mouse input on its window,
// a close request, and what the user then sees (overlay alpha, window, exit status).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_under_test.h"
#include "support/screen_capture.h"

using namespace std::chrono_literals;

namespace fs = std::filesystem;

// The road of one event: the opacity slider dragged to 30 with the mouse shows the manual
// dimming overlay with alpha 76.
TEST(MainWindowEndToEnd, DraggingOpacityToThirtyDimsTheScreen) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);

    auto opacity = [](float value) {
        AppState s;
        s.settings.overlay_opacity = value;
        return s;
    };
    EXPECT_FALSE(DrawnWindow(opacity(30)).window_shows(window, "Opacity: 30%"));  // it reads 0
    // The label shows each value under the overlay the drag brings up: the window's own
    // drawing is read, not the dimmed screen.
    EXPECT_TRUE(drag_slider(window, opacity, "Opacity: {}%", 0, 30)) << program.describe();
    EXPECT_TRUE(wait_until([&] { return program.dims_with(76); }, 10s)) << program.describe();
    EXPECT_EQ(program.windows(L"PureGdiOverlay", nullptr).size(), 1u);
}

TEST(MainWindowEndToEnd, CloseRequestEndsTheProgramWithStatusZero) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.wait_for_exit(10000), std::optional<DWORD>(0));
    // Nothing is saved on the way out.
    EXPECT_FALSE(fs::exists(program.folder() / "tenebryx_config.txt"));
}

TEST(MainWindowEndToEnd, CloseRequestHidesTheWindowInTrayMode) {
    ProgramUnderTest program("close_to_tray=true\n");
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) == FALSE; }, 10s));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(program.wait_for_exit(0), std::nullopt);
}

TEST(MainWindowEndToEnd, HiddenStartCreatesTheWindowWithoutShowingIt) {
    ProgramUnderTest program(nullptr, L"--hidden");
    ASSERT_TRUE(program.started());
    HWND window = nullptr;
    ASSERT_TRUE(wait_until([&] { return (window = program.main_window()) != nullptr; }, 20s));
    // The engine's overlays exist once start-up is through; the window is still not shown.
    EXPECT_TRUE(
        wait_until([&] { return program.windows(L"PureGdiOverlay", nullptr).size() == 1; }, 10s));
    EXPECT_FALSE(IsWindowVisible(window));
}
