// The road of one event for a screen-reader user: the opacity slider set to 30 through
// RangeValue reaches the real engine, which shows the dimming overlay with alpha 76, as the
// same slider dragged with the mouse does. Covers the screen: takes its turn on it.
#include <thread>

#include "app/engine_thread.h"
#include "base/utf.h"
#include "model/settings_file.h"
#include "support/hosted_main_window.h"
#include "support/uia_client.h"
#include "support/windows_probe.h"

namespace {

// The alpha of the dimming window (one serves both overlays) while it darkens the screen; 0 when
// it does not.
int visible_dimming_alpha() {
    int alpha = 0;
    for (HWND w : find_windows(L"PureGdiOverlay", GetCurrentProcessId())) {
        if (IsWindowVisible(w) && layered_alpha(w) > 0) alpha = layered_alpha(w);
    }
    return alpha;
}

using AccessibilityOverlayTest = HostedMainWindow;

}  // namespace

TEST_F(AccessibilityOverlayTest, SliderSetThroughRangeValueDimsTheScreen) {
    // The engine writes the settings file beside the test executables once a change settles.
    const std::wstring settings_path = to_wide(ConfigFile::config_path());
    DeleteFileW(settings_path.c_str());
    open(on_page(Page::Overlay));
    // The engine takes the window's snapshots, as at start-up, and runs until the process ends;
    // its news reaches the window as the program's do.
    EngineStartup startup;
    startup.settings_receiver = std::move(receiver);
    startup.report = [mailbox = program->mailbox()](const EngineReport& report) {
        mailbox->post(from_engine(report));
    };
    startup.initial = program->state().settings;
    std::thread(run_engine, std::move(startup)).detach();
    ASSERT_TRUE(wait_until(
        [] { return find_windows(L"PureGdiOverlay", GetCurrentProcessId()).size() == 1; }));
    EXPECT_EQ(visible_dimming_alpha(), 0);

    const WindowProviders providers(window->automation_provider());
    ASSERT_TRUE(providers.valid());
    EXPECT_EQ(providers.set_range_value(L"Opacity", 30), S_OK);
    EXPECT_TRUE(wait_until([] { return visible_dimming_alpha() == 76; }));

    EXPECT_EQ(providers.set_range_value(L"Opacity", 0), S_OK);
    EXPECT_TRUE(wait_until([] { return visible_dimming_alpha() == 0; }));
    DeleteFileW(settings_path.c_str());
}
