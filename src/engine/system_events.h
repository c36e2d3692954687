#pragma once
// The system's notices the engine follows. They are broadcast to top-level windows, so the
// engine keeps a hidden one on its own thread, whose waits handle its messages.

#include <functional>

struct SystemEvents {
    // The resolution, the monitors or their arrangement changed.
    std::function<void()> screens_changed;
    // A device came or went (a monitor plugged in or out).
    std::function<void()> devices_changed;
    // The system woke from sleep or hibernation, or the session was unlocked or reconnected.
    std::function<void()> resumed;
    // The display powered on again after being off (monitors often reset themselves then).
    std::function<void()> display_on;
    // The session is ending (log-off, restart, shut-down): when this returns, what must
    // survive has been saved.
    std::function<void()> session_ending;
};

// The display's power as the system reports it; tells when it comes back on. The first report
// after listening starts is the present state, not a change.
class DisplayPower {
  public:
    enum class State : int { Off = 0, On = 1, Dimmed = 2 };
    // Returns true when the display comes on after it was off.
    bool woke(State state) {
        const bool back_on = previous_ == State::Off && state == State::On;
        previous_ = state;
        return back_on;
    }

  private:
    State previous_ = State::On;
};

// Window class of the hidden window, by which tests find it.
inline constexpr const wchar_t* system_events_window_class = L"TenebryxSystemEvents";

// Creates the hidden window on the calling thread; it lives until the process ends. It asks to
// hear of monitors arriving and leaving, of the display's power and of the session's unlock.
// Returns the window (an HWND), null when it cannot be made.
void* listen_to_system(SystemEvents events);
