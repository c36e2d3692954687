#pragma once
// The pause between two engine cycles. While it waits, the engine thread answers the messages
// the system sends to its windows, so no broadcaster waits on us and the overlays get painted.

#include <memory>

class CycleWait {
public:
    virtual ~CycleWait() = default;
    // Waits about 10 ms, handling window messages as they arrive.
    virtual void wait() = 0;
};

[[nodiscard]] std::unique_ptr<CycleWait> make_cycle_wait();
