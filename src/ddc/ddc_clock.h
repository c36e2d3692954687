#pragma once
// Time as the DDC/CI transactions see it: the waits a monitor needs between and within
// transactions. Tests give a clock of their own so that no test sleeps.

#include <chrono>

class DdcClock {
  public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    virtual ~DdcClock() = default;
    virtual time_point now() = 0;
    // Returns once at least `span` has passed.
    virtual void sleep_for(duration span) = 0;
};

// The steady clock of the machine. Shared: it holds no state.
[[nodiscard]] DdcClock& system_ddc_clock();
