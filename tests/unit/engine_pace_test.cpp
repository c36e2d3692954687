// How often the engine wakes: never while nothing can change by itself; while a mode follows
// the picture, at the sampler's pace or when the sampler says the picture changed; and always
// in time for a snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "engine/cycle_wait.h"
#include "support/engine_fakes.h"

namespace {

// A wait on a simulated clock (milliseconds), which is also the engine's clock. Things
// scheduled for a moment happen when the clock reaches it; each of them may wake the engine, as
// the real channel and sampler do.
class SimulatedWait final : public CycleWait {
  public:
    explicit SimulatedWait(std::chrono::steady_clock::time_point& engine_clock)
        : engine_clock_(engine_clock) {}

    void wait(std::optional<std::chrono::milliseconds> limit) override {
        ++waits;
        if (woken) {
            woken = false;
            return;
        }
        // Until woken by a scheduled thing, until the limit, or until the end of the stretch.
        const long until = limit ? std::min(end, now + static_cast<long>(limit->count())) : end;
        while (!events.empty() && events.begin()->first <= until) {
            auto event = events.begin();
            now = event->first;
            sync_clock();
            auto what = std::move(event->second);
            events.erase(event);
            what();
            if (woken) {
                woken = false;
                return;
            }
        }
        now = std::max(now, until);
        sync_clock();
    }
    void wake() override { woken = true; }
    void consume_wake() override { woken = false; }

    void at(long ms, std::function<void()> what) { events.emplace(ms, std::move(what)); }
    [[nodiscard]] bool running() const { return now < end; }

    long now = 0;
    long end = 0;
    int waits = 0;

  private:
    void sync_clock() {
        engine_clock_ = std::chrono::steady_clock::time_point(std::chrono::milliseconds(now));
    }
    std::multimap<long, std::function<void()>> events;
    bool woken = false;
    std::chrono::steady_clock::time_point& engine_clock_;
};

struct PacedEngine {
    FakeEngine fake;
    SimulatedWait pause{fake.now};

    PacedEngine() {
        fake.engine->receiver().set_on_send([this] { pause.wake(); });
    }
    void run_for(long ms) {
        pause.end = pause.now + ms;
        run_engine_loop(*fake.engine, pause, [this] { return pause.running(); });
    }
    [[nodiscard]] long samples() const {
        return std::count_if(fake.log.calls.begin(), fake.log.calls.end(),
                             [](const std::string& c) { return c.starts_with("sample("); });
    }
};

SharedSettings automatic_overlay() {
    SharedSettings s;
    s.auto_overlay = true;
    return s;
}

}  // namespace

TEST(EnginePace, RestsThroughALongQuietStretchWithoutAnAutomaticMode) {
    PacedEngine p;
    SharedSettings s;
    s.overlay_opacity = 30;
    p.fake.send(s);
    p.run_for(60'000);
    // One cycle for the snapshot, a rest until it has settled and is saved, then a single rest
    // that lasts the rest of the minute.
    EXPECT_EQ(p.pause.waits, 2);
    EXPECT_EQ(p.fake.dimming->alpha, 76);
    EXPECT_EQ(p.fake.saves.size(), 1u);
}

TEST(EnginePace, SavesASecondAfterTheLastChangeAtAnyPace) {
    for (bool following : {false, true}) {
        SCOPED_TRACE(following ? "following the picture" : "resting");
        PacedEngine p;
        SharedSettings s;
        s.auto_overlay = following;
        p.fake.send(s);
        for (long at : {100, 400, 700}) {
            p.pause.at(at, [&p, s, at]() mutable {
                s.overlay_bright_level = static_cast<float>(at / 10);
                p.fake.send(s);
            });
        }
        p.run_for(60'000);
        ASSERT_EQ(p.fake.saves.size(), 1u);
        EXPECT_EQ(p.fake.saves[0].overlay_bright_level, 70.0f);
        const long saved_at =
            static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  p.fake.saved_at[0].time_since_epoch())
                                  .count());
        // Saved in the cycle that ran when the second after the last change was up (at the
        // steady pace, the first cycle at or after it).
        EXPECT_GE(saved_at, 1'700);
        EXPECT_LE(saved_at, 1'710);
    }
}

TEST(EnginePace, LooksAtThePictureAtTheSamplersPaceWhileFollowingIt) {
    PacedEngine p;
    p.fake.sampler->look_again = std::chrono::milliseconds(100);
    p.fake.send(automatic_overlay());
    p.run_for(60'000);
    EXPECT_EQ(p.pause.waits, 600);
    // The apply-now pass and the tick of the first cycle, then one sample a look.
    EXPECT_EQ(p.samples(), 601);

    // Back to manual: the engine rests again after the snapshot that says so (and once more
    // after the change has settled and is saved).
    SharedSettings s;
    p.pause.at(p.pause.now + 5, [&] { p.fake.send(s); });
    const int before = p.pause.waits;
    p.run_for(60'000);
    EXPECT_EQ(p.pause.waits - before, 3);
}

TEST(EnginePace, ASamplerThatWatchesItselfWakesTheEngineOncePerChange) {
    PacedEngine p;
    p.fake.sampler->colour = {255, 255, 255};
    p.fake.send(automatic_overlay());
    // The picture darkens at 20 s and brightens again at 40 s; nothing else happens. Probes
    // that wake nothing look at the window in between.
    p.pause.at(20'000, [&] {
        p.fake.sampler->colour = {0, 0, 0};
        p.fake.sampler->wake();
    });
    p.pause.at(40'000, [&] {
        p.fake.sampler->colour = {255, 255, 255};
        p.fake.sampler->wake();
    });
    std::vector<int> seen;
    for (long probe : {10'000, 20'001, 30'000, 40'001, 59'000}) {
        p.pause.at(probe,
                   [&] { seen.push_back(p.fake.dimming->visible ? p.fake.dimming->alpha : 0); });
    }
    p.run_for(60'000);
    EXPECT_EQ(seen, (std::vector<int>{102, 0, 0, 102, 102}));
    // The engine wakes for each change and once, a second after the start, to save the mode.
    EXPECT_EQ(p.pause.waits, 4);
    // The apply-now pass and the tick, one in the cycle that saves, then one per change.
    EXPECT_EQ(p.samples(), 5);
}

TEST(EnginePace, ASnapshotSentAtAnyMomentIsAppliedAtTheNextCycle) {
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic overlay, looking every 100 ms" : "manual overlay");
        PacedEngine p;
        p.fake.sampler->look_again = std::chrono::milliseconds(100);
        SharedSettings base;
        base.auto_overlay = automatic;
        p.fake.send(base);
        const std::vector<std::pair<long, float>> sends = {
            {3, 10}, {1'234, 20}, {1'235, 30}, {40'050, 50}, {59'999, 90}};
        for (auto [when, level] : sends) {
            p.pause.at(when, [&p, base, level = level] {
                SharedSettings s = base;
                s.overlay_opacity = level;
                s.overlay_bright_level = level;
                p.fake.send(s);
            });
        }
        auto in_force = [&] {
            return automatic ? p.fake.engine->active().overlay_bright_level
                             : p.fake.engine->active().overlay_opacity;
        };
        // When each level sent came into force: each send wakes the engine, and the one cycle
        // that follows makes it the settings in force.
        std::vector<long> applied_at;
        float last = in_force();
        long cycle_at = -1;  // when the cycle that follows the current check runs
        p.pause.end = 60'000;
        run_engine_loop(*p.fake.engine, p.pause, [&] {
            if (cycle_at >= 0 && in_force() != last) applied_at.push_back(cycle_at);
            last = in_force();
            cycle_at = p.pause.now;
            return p.pause.running();
        });
        EXPECT_EQ(applied_at, (std::vector<long>{3, 1'234, 1'235, 40'050, 59'999}));
        EXPECT_EQ(p.fake.engine->active().overlay_opacity, 90);
    }
}
