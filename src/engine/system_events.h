#pragma once
// The system's notices the engine follows. They are broadcast to top-level windows, so the
// engine keeps a hidden one on its own thread, whose waits handle its messages.

#include <functional>

struct SystemEvents {
    // The resolution, the monitors or their arrangement changed.
    std::function<void()> screens_changed;
    // The system woke from sleep or hibernation, or the session was unlocked or reconnected.
    std::function<void()> resumed;
    // The session is ending (log-off, restart, shut-down): when this returns, what must
    // survive has been saved.
    std::function<void()> session_ending;
};

// Window class of the hidden window, by which tests find it.
inline constexpr const wchar_t* system_events_window_class = L"TenebryxSystemEvents";

// Creates the hidden window on the calling thread; it lives until the process ends. Returns
// the window (an HWND), null when it cannot be made.
void* listen_to_system(SystemEvents events);
