#include <windows.h>
#include <wtsapi32.h>

#include <memory>

#include "engine/system_events.h"

namespace {

SystemEvents* events_of(HWND window) {
    return reinterpret_cast<SystemEvents*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void call(const std::function<void()>& handler) {
    if (handler) handler();
}

LRESULT CALLBACK system_events_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    SystemEvents* events = events_of(window);
    if (!events) return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
        case WM_DISPLAYCHANGE:
            call(events->screens_changed);
            return 0;
        case WM_POWERBROADCAST:
            if (wparam == PBT_APMRESUMEAUTOMATIC || wparam == PBT_APMRESUMESUSPEND) {
                call(events->resumed);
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

}  // namespace

void* listen_to_system(SystemEvents events) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = system_events_proc;
    wc.hInstance = instance;
    wc.lpszClassName = system_events_window_class;
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    // A top-level window, never shown: broadcasts reach top-level windows only (not the
    // message-only kind).
    const HWND window =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, system_events_window_class, L"",
                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    // Kept until the process ends, like the window.
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(new SystemEvents(std::move(events))));
    // Unlocking the session is told only to those who ask.
    (void)WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION);
    return window;
}
