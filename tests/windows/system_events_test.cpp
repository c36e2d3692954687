// The engine thread's ear for the system: a hidden top-level window that hears the screens
// changing, monitors coming, going and waking, the session resuming and ending.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "engine/system_events.h"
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

// What each notice calls: the screens, the devices, a resume, the display coming on, the end.
struct Heard {
    int screens = 0;
    int devices = 0;
    int resumed = 0;
    int woke = 0;
    int ending = 0;
    bool operator==(const Heard&) const = default;
};

SystemEvents counting(Heard& heard) {
    return {[&] { ++heard.screens; }, [&] { ++heard.devices; }, [&] { ++heard.resumed; },
            [&] { ++heard.woke; }, [&] { ++heard.ending; }};
}

}  // namespace

TEST(SystemEvents, EachNoticeReachesItsHandler) {
    Heard heard;
    const HWND window = static_cast<HWND>(listen_to_system(counting(heard)));
    ASSERT_NE(window, nullptr);
    // Top-level, never shown: it hears broadcasts and shows nothing.
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_FALSE(IsWindowVisible(window));

    struct Case {
        UINT message;
        WPARAM w;
        Heard heard;
    };
    const Case cases[] = {
        {WM_DISPLAYCHANGE, 32, {.screens = 1}},
        {WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, {.devices = 1}},
        {WM_DEVICECHANGE, 0x8000 /* DBT_DEVICEARRIVAL */, {.devices = 1}},
        {WM_DEVICECHANGE, 0x8004 /* DBT_DEVICEREMOVECOMPLETE */, {.devices = 1}},
        {WM_DEVICECHANGE, 0x0018 /* DBT_CONFIGCHANGED */, {}},
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, {.resumed = 1}},
        {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, {.resumed = 1}},
        {WM_POWERBROADCAST, PBT_APMSUSPEND, {}},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, {.resumed = 1}},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, {}},
        {WM_QUERYENDSESSION, 0, {.ending = 1}},
        {WM_ENDSESSION, TRUE, {.ending = 1}},
        {WM_ENDSESSION, FALSE, {}},
    };
    for (const Case& c : cases) {
        heard = {};
        SendMessageW(window, c.message, c.w, 0);
        EXPECT_EQ(heard, c.heard) << c.message << " " << c.w;
    }
    int& woke = heard.woke;
    heard = {};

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
    EXPECT_EQ(heard, (Heard{.woke = 1}));
}

TEST(SystemEvents, ABroadcastReachesIt) {
    Heard heard;
    ASSERT_NE(listen_to_system(counting(heard)), nullptr);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_DEVICECHANGE, 0x0007, 0, SMTO_ABORTIFHUNG, 5000,
                        &result);
    EXPECT_TRUE(wait_until([&] { return heard.devices >= 1; }));
}
