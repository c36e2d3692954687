#include "engine/cycle_wait.h"

#include "engine/dimmer_engine.h"

void run_engine_loop(DimmerEngine& engine, CycleWait& pause,
                     const std::function<bool()>& keep_going) {
    engine.set_wake([&pause] { pause.wake(); });
    while (keep_going()) {
        pause.consume_wake();
        engine.run_cycle();
        pause.wait(engine.rest_limit());
    }
}
