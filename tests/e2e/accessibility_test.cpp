// The built program read by a UI Automation client in another process, as a screen reader
// reads it: the calls cross processes and arrive on threads of UI Automation's own.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/program_under_test.h"
#include "support/screen_capture.h"
#include "support/uia_client.h"

using namespace std::chrono_literals;

TEST(AccessibilityEndToEnd, ScreenReaderInAnotherProcessReadsTheWindow) {
    ProgramUnderTest program("close_to_tray=true\n");
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);

    const UiaClient uia;
    ASSERT_TRUE(uia.loaded());
    const UiaClient::Node root = uia.from_window(window);
    ASSERT_TRUE(root);
    const std::vector<std::pair<std::wstring, int>> tree = uia.named_children(root);
    const std::vector<std::pair<std::wstring, int>> expected = {
        {L"Minimize to Tray", uia_check_box},
        {L"Start with Windows", uia_check_box},
        {L"Quit App", uia_button},
        {L"Overlay", uia_tab_item},
        {L"DDC/CI", uia_tab_item},
        {L"Manual", uia_radio_button},
        {L"Auto", uia_radio_button},
        {L"Opacity", uia_slider},
        {L"Enable Blue Light Filter", uia_check_box},
        {L"Warmth Intensity", uia_slider},
        {L"Shortcuts", uia_button},
        {L"Schedule", uia_button},
        {L"Donate", uia_button},
    };
    EXPECT_EQ(tree, expected);
    EXPECT_EQ(uia.text(uia.find(root, L"Donate"), UIA_HelpTextPropertyId),
              L"Support me through Ko-fi");
    // The program goes on answering its user while it is read.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) == FALSE; }, 10s));
}
