// How often the engine wakes: never while nothing can change by itself, every 10 ms while a
// mode follows the picture, and always in time for a snapshot.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/cycle_wait.h"
#include "support/engine_fakes.h"

namespace {

// A wait on a simulated clock (milliseconds), which is also the engine's clock. Things
// scheduled for a moment happen when the clock reaches it; each of them wakes a resting
// engine, as the real channel does.
class SimulatedWait final : public CycleWait {
public:
  explicit SimulatedWait(std::chrono::steady_clock::time_point& engine_clock)
      : engine_clock_(engine_clock) {}

  void wait(Pace pace, std::optional<std::chrono::milliseconds> at_most) override {
      ++waits;
      if (pace == Pace::Steady) {
          advance_to(now + 10);
      } else if (woken) {
          woken = false;
      } else {
          // Rest until the next scheduled thing, the end of the stretch or the time given.
          long until = events.empty() ? end : std::min(end, events.begin()->first);
          if (at_most) until = std::min(until, now + static_cast<long>(at_most->count()));
          advance_to(until);
          woken = false;
      }
  }
    void wake() override { woken = true; }
    void consume_wake() override { woken = false; }

    void at(long ms, std::function<void()> what) { events.emplace(ms, std::move(what)); }
    [[nodiscard]] bool running() const { return now < end; }

    long now = 0;
    long end = 0;
    int waits = 0;

private:
    void advance_to(long t) {
        while (!events.empty() && events.begin()->first <= t) {
            auto event = events.begin();
            now = event->first;
            sync_clock();
            auto what = std::move(event->second);
            events.erase(event);
            what();
        }
        now = std::max(now, t);
        sync_clock();
    }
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
    int cycles = 0;

    PacedEngine() {
        fake.engine->receiver().set_on_send([this] { pause.wake(); });
    }
    void run_for(long ms) {
        pause.end = pause.now + ms;
        run_engine_loop(*fake.engine, pause, [this] {
            ++cycles;
            return pause.running();
        });
    }
};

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
    EXPECT_EQ(p.fake.manual->alpha, 76);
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

TEST(EnginePace, KeepsTheTenMillisecondPaceWhileFollowingThePicture) {
    PacedEngine p;
    SharedSettings s;
    s.auto_overlay = true;
    p.fake.send(s);
    p.run_for(60'000);
    EXPECT_EQ(p.pause.waits, 6000);

    // Back to manual: the engine rests again after the snapshot that says so (and once more
    // after the change has settled and is saved).
    s.auto_overlay = false;
    p.pause.at(p.pause.now + 5, [&] { p.fake.send(s); });
    const int before = p.pause.waits;
    p.run_for(60'000);
    EXPECT_EQ(p.pause.waits - before, 3);
}

TEST(EnginePace, ASnapshotSentAtAnyMomentIsAppliedAtTheNextCycle) {
    PacedEngine p;
    p.fake.send(SharedSettings{});
    const std::vector<std::pair<long, float>> sends = {
        {3, 10}, {1'234, 20}, {1'235, 30}, {40'000, 50}, {59'999, 90}};
    std::vector<float> applied_after_send;
    for (auto [when, opacity] : sends) {
        p.pause.at(when, [&p, opacity = opacity] {
            SharedSettings s;
            s.overlay_opacity = opacity;
            p.fake.send(s);
        });
    }
    // Before each cycle, note what the previous one left in force: each send wakes the engine
    // at once, and that one cycle makes it the settings in force.
    p.pause.end = 60'000;
    run_engine_loop(*p.fake.engine, p.pause, [&] {
        if (p.pause.waits > 0) applied_after_send.push_back(p.fake.engine->active().overlay_opacity);
        return p.pause.running();
    });
    // Between sends, the engine wakes once more a second after a change, to save it (the
    // changes at 1234 and 1235 ms are saved together; the last one is not due before the end).
    EXPECT_EQ(applied_after_send, (std::vector<float>{0, 10, 10, 20, 30, 30, 50, 50, 90}));
    EXPECT_EQ(p.pause.waits, 9);
    EXPECT_EQ(p.fake.manual->alpha, opacity_to_alpha(90));
}
