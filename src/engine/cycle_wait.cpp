#include "engine/cycle_wait.h"

#include "engine/dimmer_engine.h"

void run_engine_loop(DimmerEngine& engine, CycleWait& pause,
                     const std::function<bool()>& keep_going) {
    while (keep_going()) {
        pause.consume_wake();
        engine.run_cycle();
        pause.wait(engine.follows_picture() ? Pace::Steady : Pace::Rest, engine.time_to_save());
    }
}
