#include "ddc/ddc_clock.h"

#include <thread>

namespace {

class SteadyClock final : public DdcClock {
  public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep_for(duration span) override {
        // A sleep may end a little early on some systems; a monitor's timing is a minimum.
        const time_point until = now() + span;
        for (time_point t = now(); t < until; t = now()) std::this_thread::sleep_for(until - t);
    }
};

}  // namespace

DdcClock& system_ddc_clock() {
    static SteadyClock clock;
    return clock;
}
