// The real engine thread with its real windows, driven through the settings channel as the
// GUI drives it.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "model/settings_file.h"
#include "base/wide_text.h"
#include "app/engine_thread.h"
#include "support/windows_probe.h"

namespace {

class EngineThread : public testing::Test {
protected:
    static void SetUpTestSuite() {
        DeleteFileW(settings_path().c_str());
        auto [tx, rx] = make_channel<SharedSettings>();
        sender_ = new SettingsSender(tx);
        EngineStartup startup;
        startup.settings_receiver = std::move(rx);
        startup.ddc_available = std::make_shared<std::atomic<bool>>(false);
        std::thread(run_engine, std::move(startup)).detach();
    }
    static void TearDownTestSuite() { DeleteFileW(settings_path().c_str()); }

    static std::wstring settings_path() { return to_wide(ConfigFile::config_path()); }

    static void send(const SharedSettings& s) { sender_->send(s); }

    static std::vector<HWND> dimming_windows() {
        return find_windows(L"PureGdiOverlay", GetCurrentProcessId());
    }

    // The alpha of the one dimming window that darkens the screen (visible, alpha above 0); 0
    // when none does, -1 when several do.
    static int visible_dimming_alpha() {
        int alpha = 0, darkening = 0;
        for (HWND w : dimming_windows()) {
            if (IsWindowVisible(w) && layered_alpha(w) > 0) {
                alpha = layered_alpha(w);
                ++darkening;
            }
        }
        return darkening > 1 ? -1 : alpha;
    }

    static SettingsSender* sender_;
};

SettingsSender* EngineThread::sender_ = nullptr;

}  // namespace

TEST_F(EngineThread, CreatesOneDimmingWindowAndOneWarmthWindow) {
    ASSERT_TRUE(wait_until([] {
        return dimming_windows().size() == 1 &&
               find_windows(L"WarmthOverlay", GetCurrentProcessId()).size() == 1;
    }));
}

TEST_F(EngineThread, ManualOpacityShowsAndHidesTheDimmingOverlay) {
    SharedSettings s;
    s.overlay_opacity = 30;
    send(s);
    EXPECT_TRUE(wait_until([] { return visible_dimming_alpha() == 76; }));

    s.overlay_opacity = 0;
    send(s);
    EXPECT_TRUE(wait_until([] { return visible_dimming_alpha() == 0; }));

    s.overlay_opacity = 100;
    send(s);
    EXPECT_TRUE(wait_until([] { return visible_dimming_alpha() == 229; }));

    s.overlay_opacity = 0.78f;  // alpha 1: below the visible threshold
    send(s);
    EXPECT_TRUE(wait_until([] { return visible_dimming_alpha() == 0; }));
}

TEST_F(EngineThread, AnswersMessagesSentToItsWindowsWhileItRests) {
    ASSERT_TRUE(wait_until([] { return dimming_windows().size() == 1; }));
    const HWND warmth = find_windows(L"WarmthOverlay", GetCurrentProcessId()).front();
    // Resting without an automatic mode, the engine still answers every message sent.
    for (int round = 0; round < 3; ++round) {
        for (HWND w : {dimming_windows().front(), warmth}) {
            DWORD_PTR result = 0;
            SetLastError(0);
            const LRESULT ok = SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
            EXPECT_TRUE(ok) << GetLastError() << " visible " << IsWindowVisible(w);
        }
    }
}

TEST_F(EngineThread, WritesTheSettingsFileBesideTheExecutableOnlyOnChange) {
    // The start-up values: nothing to write.
    SharedSettings s;
    s.overlay_opacity = 40;
    send(s);
    ASSERT_TRUE(wait_until([] { return visible_dimming_alpha() == 102; }));
    std::string bytes;
    EXPECT_FALSE(read_file(settings_path(), bytes));

    s.minimize_to_tray = true;
    send(s);
    ASSERT_TRUE(wait_until([&] { return read_file(settings_path(), bytes) && bytes.size() == 36; }));
    EXPECT_EQ(bytes, "auto_start=false\nclose_to_tray=true\n");
    EXPECT_EQ(to_wide(ConfigFile::config_path()), test_binary_dir() + L"tenebryx_config.txt");
}
