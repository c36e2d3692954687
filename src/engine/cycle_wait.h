#pragma once
// The pause between two engine cycles. While it waits, the engine thread answers the messages
// the system sends to its windows, so no broadcaster waits on us and the overlays get painted.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DimmerEngine;

enum class Pace {
    Steady,  // about 10 ms: a mode that follows the picture needs every cycle
    Rest,    // until woken: nothing can change by itself
};

class CycleWait {
public:
    virtual ~CycleWait() = default;
    // Steady: waits about 10 ms. Rest: waits until `wake` is called, a window message arrives
    // or `at_most` has passed (without it, no timer runs at all). Either way, window messages
    // are handled as they come.
    virtual void wait(Pace pace,
                      std::optional<std::chrono::milliseconds> at_most = std::nullopt) = 0;
    // Ends a resting wait, or the next one if none is in progress. Safe from any thread.
    virtual void wake() = 0;
    // Forgets a wake-up that came before the cycle about to run: that cycle takes what it was
    // for, so the next rest need not end at once.
    virtual void consume_wake() = 0;
};

[[nodiscard]] std::unique_ptr<CycleWait> make_cycle_wait();

// The engine's loop: one cycle, then a pause at the pace the settings in force need, no longer
// than until settings that changed are due to be saved. Runs while `keep_going` says so (for
// ever in the program).
void run_engine_loop(DimmerEngine& engine, CycleWait& pause,
                     const std::function<bool()>& keep_going = [] { return true; });
