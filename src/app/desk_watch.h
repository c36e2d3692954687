#pragma once
// What the schedule and the rules of the desk hear from the system, on the window's thread:
// the schedule's one timer, a change of the clock or the time zone and the return from sleep
// (the schedule answers anew), and, only while a rule needs them, the program in front and its
// size (the system's own events, nothing polls), the time since the last input (looked at when
// the desk could turn away, on a timer of minutes) and the first input after being away.

#include <functional>
#include <memory>

#include "model/day_schedule.h"
#include "ui/app_state.h"

// The name of the watch's hidden window class (tests find it by it).
inline constexpr const wchar_t* desk_watch_window_class = L"TenebryxDeskWatch";

class DeskWatch {
  public:
    // `post` takes the messages for the window (`ClockChanged`, `DeskChanged`). Null when the
    // hidden window cannot be made: then the schedule runs only when something else wakes the
    // window.
    [[nodiscard]] static std::unique_ptr<DeskWatch> create(std::function<void(Message)> post);
    virtual ~DeskWatch() = default;

    // After every message: the timers, hooks and watches the state needs now, and no more.
    virtual void follow(const AppState& state) = 0;
};

// The local wall clock now, with its offset from UTC (daylight saving included).
[[nodiscard]] WallClock system_wall_clock();
