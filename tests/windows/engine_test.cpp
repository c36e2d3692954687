// The real engine thread with its real windows, driven through the settings channel as the
// GUI drives it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/engine_thread.h"
#include "base/utf.h"
#include "engine/dimmer_engine.h"
#include "engine/system_events.h"
#include "model/settings_file.h"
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
        std::thread(run_engine, std::move(startup)).detach();
    }
    static void TearDownTestSuite() {
        // The engine thread keeps its windows until the process ends: the screen is not left
        // dimmed meanwhile. Only the opacity changes, so the settings file is not written again.
        SharedSettings undimmed = last_;
        undimmed.overlay_opacity = 0;
        send(undimmed);
        EXPECT_TRUE(wait_until([] { return visible_dimming_alpha() == 0; }));
        DeleteFileW(settings_path().c_str());
    }

    static std::wstring settings_path() { return to_wide(ConfigFile::config_path()); }

    static void send(const SharedSettings& s) {
        last_ = s;
        sender_->send(s);
    }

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
    static SharedSettings last_;  // the snapshot sent last
};

SettingsSender* EngineThread::sender_ = nullptr;
SharedSettings EngineThread::last_;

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
            const LRESULT ok =
                SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
            EXPECT_TRUE(ok) << GetLastError() << " visible " << IsWindowVisible(w);
        }
    }
}

TEST_F(EngineThread, WritesTheSettingsFileBesideTheExecutableOnceAChangeHasSettled) {
    SharedSettings s;
    s.overlay_opacity = 40;
    s.minimize_to_tray = true;
    const auto sent = std::chrono::steady_clock::now();
    send(s);
    ASSERT_TRUE(wait_until([] { return visible_dimming_alpha() == 102; }));
    std::string bytes;
    ASSERT_TRUE(wait_until([&] {
        return read_file(settings_path(), bytes) && bytes == format_settings(s);
    })) << bytes;
    // Not before it settled.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, settle_before_saving);
    EXPECT_EQ(to_wide(ConfigFile::config_path()), test_binary_dir() + L"tenebryx_config.txt");
}

TEST_F(EngineThread, TheEndOfTheSessionSavesBeforeItIsAnswered) {
    HWND events = nullptr;
    ASSERT_TRUE(
        wait_until([&] { return (events = FindWindowW(system_events_window_class, nullptr)); }));
    SharedSettings s;
    s.overlay_opacity = 55;
    s.warmth_intensity = 20;
    send(s);
    // Sent at once, long before the change settles: when the answer comes, the file holds it.
    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(events, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                    SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    std::string bytes;
    ASSERT_TRUE(read_file(settings_path(), bytes));
    EXPECT_EQ(bytes, format_settings(s));
}

TEST_F(EngineThread, AfterResumeTheDimmingIsOnTopAgain) {
    SharedSettings s;
    s.overlay_opacity = 30;
    send(s);
    ASSERT_TRUE(wait_until([] { return visible_dimming_alpha() == 76; }));
    HWND dimming = nullptr;
    for (HWND w : dimming_windows()) {
        if (IsWindowVisible(w) && layered_alpha(w) == 76) dimming = w;
    }
    ASSERT_NE(dimming, nullptr);
    // Another topmost window took the top of the band meanwhile (as after sleep, when windows
    // come back in another order).
    const HWND other =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"",
                        WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const auto above = [](HWND upper, HWND lower) {
        for (HWND w = GetWindow(lower, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
            if (w == upper) return true;
        }
        return false;
    };
    ASSERT_TRUE(above(other, dimming));

    HWND events = nullptr;
    ASSERT_TRUE(
        wait_until([&] { return (events = FindWindowW(system_events_window_class, nullptr)); }));
    PostMessageW(events, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_TRUE(wait_until([&] { return above(dimming, other); }));
    EXPECT_EQ(layered_alpha(dimming), 76);
    DestroyWindow(other);
}
