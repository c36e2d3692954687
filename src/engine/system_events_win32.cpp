#include <windows.h>
// After windows.h, on which it depends.
#include <dbt.h>

#include <memory>

#include "base/guard.h"
#include "base/system_library.h"
#include "base/window_class_win32.h"
#include "engine/system_events.h"

namespace {

// The session notices of wtsapi32.dll, loaded from the system directory: it is not one of the
// libraries Windows always takes from there, so an import would be looked for beside the
// executable first.
// (The notice's message and codes are the window manager's, in <windows.h>.)
constexpr DWORD notify_for_this_session = 0;  // NOTIFY_FOR_THIS_SESSION
using RegisterSessionNotificationFn = BOOL(WINAPI*)(HWND, DWORD);

// {6FE69556-704A-47A0-8F24-C28D936FDA47}: the console display's power state (off, on, dimmed).
constexpr GUID console_display_state = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

struct Listener {
    SystemEvents events;
    DisplayPower power;
};

Listener* listener_of(HWND window) {
    return reinterpret_cast<Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Whether a power-setting report says the display came on again.
bool display_came_on(Listener& listener, LPARAM data) {
    if (data == 0) return false;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    if (!IsEqualGUID(setting->PowerSetting, console_display_state) ||
        setting->DataLength < sizeof(DWORD)) {
        return false;
    }
    DWORD state = 0;
    CopyMemory(&state, setting->Data, sizeof state);
    return listener.power.woke(static_cast<DisplayPower::State>(state));
}

void call(const std::function<void()>& handler) {
    if (handler) handler();
}

LRESULT handle_notice(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Listener* listener = listener_of(window);
    if (!listener) return DefWindowProcW(window, message, wparam, lparam);
    SystemEvents* events = &listener->events;
    switch (message) {
        case WM_DISPLAYCHANGE:
            call(events->screens_changed);
            return 0;
        case WM_DEVICECHANGE:
            // Every top-level window hears that a device came or went (a monitor plugged
            // in or out among them), and a change of the desktop's size or layout arrives as
            // WM_DISPLAYCHANGE: that is enough to look for monitors again. Arrivals and
            // removals name a device only for windows that asked for them.
            if (wparam == DBT_DEVNODES_CHANGED || wparam == DBT_DEVICEARRIVAL ||
                wparam == DBT_DEVICEREMOVECOMPLETE) {
                call(events->devices_changed);
            }
            return TRUE;
        case WM_POWERBROADCAST:
            if (wparam == PBT_APMRESUMEAUTOMATIC || wparam == PBT_APMRESUMESUSPEND) {
                call(events->resumed);
            } else if (wparam == PBT_POWERSETTINGCHANGE && display_came_on(*listener, lparam)) {
                call(events->display_on);
            }
            return TRUE;
        case WM_WTSSESSION_CHANGE:
            if (wparam == WTS_SESSION_UNLOCK || wparam == WTS_CONSOLE_CONNECT ||
                wparam == WTS_REMOTE_CONNECT) {
                call(events->resumed);
            }
            return 0;
        case WM_QUERYENDSESSION:
            // Saved now: some systems end the process without a WM_ENDSESSION.
            call(events->session_ending);
            return TRUE;
        case WM_ENDSESSION:
            if (wparam) call(events->session_ending);
            return 0;
        case WM_CLOSE:
            return 0;  // lives as long as the process
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK system_events_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&] { return handle_notice(window, message, wparam, lparam); });
}

}  // namespace

void* listen_to_system(SystemEvents events) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!register_window_class(system_events_window_class, system_events_proc)) return nullptr;
    // A top-level window, never shown: broadcasts reach top-level windows only (not the
    // message-only kind).
    const HWND window =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, system_events_window_class, L"",
                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    // Kept until the process ends, like the window.
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(new Listener{std::move(events), {}}));
    // Unlocking the session and the display's power are told only to those who ask; the
    // registrations last as long as the window. Monitors coming and going need none (see
    // WM_DEVICECHANGE): a registration for their device class would cost a thread of its own
    // on some systems, for news the broadcast already brings.
    if (const auto register_session =
            SystemLibrary::load(L"wtsapi32.dll")
                .function<RegisterSessionNotificationFn>("WTSRegisterSessionNotification")) {
        (void)register_session(window, notify_for_this_session);
    }
    (void)RegisterPowerSettingNotification(window, &console_display_state,
                                           DEVICE_NOTIFY_WINDOW_HANDLE);
    return window;
}
