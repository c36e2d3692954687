#pragma once
// What the system says about monitors coming, going and waking: heard by a hidden top-level
// window of the engine thread, whose cycle wait dispatches its messages.

#include <functional>
#include <memory>

struct MonitorEvents {
    // A change of displays or of devices (a monitor plugged in or out, a new arrangement).
    std::function<void()> displays_changed;
    // The monitors may have reset themselves: resume from sleep, unlock, the display powering
    // on again.
    std::function<void()> monitors_woke;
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

class MonitorEventsWindow {
  public:
    virtual ~MonitorEventsWindow() = default;
    // The window's handle (HWND), for tests that send it the system's messages.
    [[nodiscard]] virtual void* handle() const = 0;
};

// Creates the window on the calling thread; registers for the display's power and the
// session's unlock where the system offers them.
[[nodiscard]] std::unique_ptr<MonitorEventsWindow> listen_for_monitor_events(MonitorEvents events);
