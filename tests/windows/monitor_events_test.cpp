// The engine thread's ear for monitors coming, going and waking: a hidden top-level window
// that hears the system's broadcasts and notifications.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "engine/monitor_events.h"
#include "support/windows_probe.h"

namespace {

// {6FE69556-704A-47A0-8F24-C28D936FDA47}
constexpr GUID CONSOLE_DISPLAY_STATE = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
// {3c0f4548-c03f-4c4d-b9f2-237ede686376}: another power setting (the idle timeout).
constexpr GUID OTHER_SETTING = {
    0x3c0f4548, 0xc03f, 0x4c4d, {0xb9, 0xf2, 0x23, 0x7e, 0xde, 0x68, 0x63, 0x76}};

// The system's report of a power setting, as it lays it out: the GUID, the length, the data.
LRESULT send_power_setting(HWND window, const GUID& setting, DWORD value) {
    alignas(POWERBROADCAST_SETTING) unsigned char buffer[sizeof(POWERBROADCAST_SETTING) + 4] = {};
    auto* p = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
    p->PowerSetting = setting;
    p->DataLength = sizeof value;
    std::memcpy(p->Data, &value, sizeof value);
    return SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                        reinterpret_cast<LPARAM>(p));
}

}  // namespace

TEST(MonitorEvents, ChangesOfDisplaysAndWakingsReachTheEngine) {
    int changed = 0;
    int woke = 0;
    const auto listener = listen_for_monitor_events({[&] { ++changed; }, [&] { ++woke; }});
    const HWND window = static_cast<HWND>(listener->handle());
    ASSERT_NE(window, nullptr);
    // Top-level, never shown: it hears broadcasts and shows nothing.
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(find_windows(L"TenebryxMonitorEvents", GetCurrentProcessId()).size(), 1u);

    struct Case {
        UINT message;
        WPARAM w;
        int changed;
        int woke;
    };
    const Case cases[] = {
        {WM_DISPLAYCHANGE, 32, 1, 0},
        {WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 1, 0},
        {WM_DEVICECHANGE, 0x8000 /* DBT_DEVICEARRIVAL */, 1, 0},
        {WM_DEVICECHANGE, 0x8004 /* DBT_DEVICEREMOVECOMPLETE */, 1, 0},
        {WM_DEVICECHANGE, 0x0018 /* DBT_CONFIGCHANGED */, 0, 0},
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, 1},
        {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, 1},
        {WM_POWERBROADCAST, PBT_APMSUSPEND, 0, 0},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0, 1},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0, 0},
    };
    for (const Case& c : cases) {
        changed = woke = 0;
        SendMessageW(window, c.message, c.w, 0);
        EXPECT_EQ(changed, c.changed) << c.message << " " << c.w;
        EXPECT_EQ(woke, c.woke) << c.message << " " << c.w;
    }

    // The display's power: only coming on after being off is a waking; the first report is
    // the present state.
    woke = 0;
    send_power_setting(window, CONSOLE_DISPLAY_STATE, 1);
    EXPECT_EQ(woke, 0);
    send_power_setting(window, CONSOLE_DISPLAY_STATE, 2);  // dimmed
    send_power_setting(window, CONSOLE_DISPLAY_STATE, 1);
    EXPECT_EQ(woke, 0);
    send_power_setting(window, CONSOLE_DISPLAY_STATE, 0);
    send_power_setting(window, OTHER_SETTING, 1);
    EXPECT_EQ(woke, 0);
    send_power_setting(window, CONSOLE_DISPLAY_STATE, 1);
    EXPECT_EQ(woke, 1);
    EXPECT_EQ(changed, 0);
}

TEST(MonitorEvents, ABroadcastReachesIt) {
    int changed = 0;
    const auto listener = listen_for_monitor_events({[&] { ++changed; }, nullptr});
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_DEVICECHANGE, 0x0007, 0, SMTO_ABORTIFHUNG, 5000,
                        &result);
    EXPECT_TRUE(wait_until([&] { return changed >= 1; }));
}
