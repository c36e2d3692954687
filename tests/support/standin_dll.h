#pragma once
// What both stand-in DLLs share: where the test keeps the monitors' state, a clock, the event
// log, and the lock that every thread and process touching the state holds meanwhile.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/standin_monitors.h"

// The state file named by the environment of the calling process, read anew at every call.
[[nodiscard]] std::string standin_state_path();
[[nodiscard]] std::vector<StandinMonitor> load_standin_monitors();
void save_standin_monitors(const std::vector<StandinMonitor>& monitors);
[[nodiscard]] bool standin_path_broken(const char* path);

// Microseconds of the performance counter: the same time base as the program's steady clock.
[[nodiscard]] std::int64_t standin_micros();

void log_standin_event(const StandinEvent& event);

// Holds the state's mutex (shared with the test's process) for its lifetime. A transfer that
// takes time waits with the lock released, so one slow monitor holds no other back.
class StandinGuard {
  public:
    StandinGuard();
    ~StandinGuard();
    StandinGuard(const StandinGuard&) = delete;
    StandinGuard& operator=(const StandinGuard&) = delete;

  private:
    void* mutex_;
};

// Waits a monitor's transfer time, if it has one, with the lock released: `delay_of` looks it up
// in the state file, under the lock. A held monitor's transfer waits until it is let go.
void standin_transfer_delay(const std::function<int()>& delay_of);

[[nodiscard]] std::string hex_byte(std::uint8_t b);
