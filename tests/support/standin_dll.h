#pragma once
// What both stand-in DLLs share: where the test keeps the monitors' state, a clock, the event
// log, and one lock, since a process may call a stand-in from more than one thread.

#include <cstdint>
#include <mutex>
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

[[nodiscard]] std::mutex& standin_lock();

[[nodiscard]] std::string hex_byte(std::uint8_t b);
