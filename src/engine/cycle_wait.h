#pragma once
// The pause between two engine cycles. While it waits, the engine thread answers the messages
// the system sends to its windows, so no broadcaster waits on us and the overlays get painted.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DimmerEngine;

class CycleWait {
  public:
    virtual ~CycleWait() = default;
    // Waits until `wake` is called, or until `limit` has passed when one is given. Window
    // messages are handled as they come, without ending the wait.
    virtual void wait(std::optional<std::chrono::milliseconds> limit) = 0;
    // Ends a wait, or the next one if none is in progress. Safe from any thread.
    virtual void wake() = 0;
    // Forgets a wake-up that came before the cycle about to run: that cycle takes what it was
    // for, so the next wait need not end at once.
    virtual void consume_wake() = 0;
};

[[nodiscard]] std::unique_ptr<CycleWait> make_cycle_wait();

// The engine's loop: one cycle, then a wait as long as the engine may rest. Runs while
// `keep_going` says so (for ever in the program).
void run_engine_loop(
    DimmerEngine& engine, CycleWait& pause,
    const std::function<bool()>& keep_going = [] { return true; });
