#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ddc/display_scanner.h"
#include "ddc/monitor_worker.h"
#include "support/wait.h"

using namespace std::chrono_literals;
using Kind = DdcTransfer::Kind;

namespace {

const DdcTime T0 = DdcTime{} + 1000s;

DdcTime at(std::chrono::milliseconds ms) {
    return T0 + ms;
}

DdcTransfer read_of(VcpCode code) {
    return {Kind::Read, code, 0};
}
DdcTransfer write_of(VcpCode code, std::uint16_t value) {
    return {Kind::Write, code, value};
}

constexpr VcpCode B = VcpCode::Brightness;
constexpr VcpCode C = VcpCode::Contrast;

}  // namespace

TEST(RetryDelay, GrowsThenStaysAtTenSeconds) {
    const std::vector<std::pair<int, DdcSpan>> cases = {{1, 100ms}, {2, 500ms}, {3, 2s},
                                                        {4, 10s},   {5, 10s},   {40, 10s}};
    for (const auto& [failures, delay] : cases) EXPECT_EQ(retry_delay(failures), delay) << failures;
}

TEST(TransferPlan, ReadsComeFirstThenOnlyWhatDiffersIsWritten) {
    TransferPlan p;
    p.request_read();
    p.set_target(B, 70, 100ms);
    p.set_target(C, 55, 100ms);
    EXPECT_EQ(p.due(T0), read_of(B));
    p.read_finished(B, 70, T0);
    EXPECT_EQ(p.due(T0), read_of(C));
    p.read_finished(C, 40, T0);
    EXPECT_EQ(p.due(T0), write_of(C, 55));  // brightness is already there
    p.write_finished(C, 55, true, at(5ms));
    EXPECT_EQ(p.due(at(1000ms)), std::nullopt);
    EXPECT_EQ(p.next_time(), std::nullopt);
    EXPECT_EQ(p.state(), (MonitorState{70, 55, true}));
}

TEST(TransferPlan, TheNewestTargetReplacesOneNotYetWrittenAndWritesKeepThePace) {
    TransferPlan p;
    p.set_target(B, 60, 100ms);
    EXPECT_EQ(p.due(T0), write_of(B, 60));
    p.write_finished(B, 60, true, at(5ms));
    p.set_target(B, 59, 100ms);
    p.set_target(B, 58, 100ms);
    EXPECT_EQ(p.due(at(104ms)), std::nullopt);
    EXPECT_EQ(p.next_time(), at(105ms));  // measured from the end of the last write
    EXPECT_EQ(p.due(at(105ms)), write_of(B, 58));
    // The pace is whatever the last target asked for.
    p.write_finished(B, 58, true, at(110ms));
    p.set_target(B, 20, 1s);
    EXPECT_EQ(p.due(at(1109ms)), std::nullopt);
    EXPECT_EQ(p.due(at(1110ms)), write_of(B, 20));
}

TEST(TransferPlan, BrightnessAndContrastTakeTurns) {
    TransferPlan p;
    std::vector<DdcTransfer> done;
    for (int step = 0; step < 4; ++step) {
        const DdcTime now = at(std::chrono::milliseconds(100 * step));
        p.set_target(B, static_cast<std::uint16_t>(10 + step), 100ms);
        p.set_target(C, static_cast<std::uint16_t>(50 + step), 100ms);
        const auto t = p.due(now);
        ASSERT_TRUE(t);
        done.push_back(*t);
        p.write_finished(t->code, t->value, true, now);
    }
    EXPECT_EQ(done, (std::vector<DdcTransfer>{write_of(B, 10), write_of(C, 51), write_of(B, 12),
                                              write_of(C, 53)}));
}

TEST(TransferPlan, AFailedWriteIsTriedAgainAfterGrowingGapsUntilTheMonitorTakesIt) {
    TransferPlan p;
    p.set_target(B, 40, 100ms);
    DdcTime now = T0;
    std::vector<DdcSpan> gaps;
    for (int attempt = 0; attempt < 5; ++attempt) {
        ASSERT_EQ(p.due(now), write_of(B, 40)) << attempt;
        const DdcTime ended = now + 50ms;
        p.write_finished(B, 40, false, ended);
        EXPECT_FALSE(p.state().accepting);
        EXPECT_EQ(p.due(*p.next_time() - 1ms), std::nullopt);
        gaps.push_back(*p.next_time() - ended);
        now = *p.next_time();
    }
    EXPECT_EQ(gaps, (std::vector<DdcSpan>{100ms, 500ms, 2s, 10s, 10s}));
    p.write_finished(B, 40, true, now + 50ms);
    EXPECT_TRUE(p.state().accepting);
    EXPECT_EQ(p.state().brightness, 40);
    EXPECT_EQ(p.next_time(), std::nullopt);
}

TEST(TransferPlan, ANewTargetIsTriedAtOnceWhateverFailedBefore) {
    TransferPlan p;
    p.set_target(B, 40, 100ms);
    for (int i = 0; i < 3; ++i) p.write_finished(B, 40, false, T0);  // next try in 2 s
    p.set_target(B, 41, 100ms);
    EXPECT_EQ(p.due(at(100ms)), write_of(B, 41));
    EXPECT_FALSE(p.state().accepting);  // until the monitor takes something

    // A write that fails after the target moved on does not hold the new target back.
    p.write_finished(B, 41, true, at(100ms));
    p.set_target(B, 42, 100ms);
    ASSERT_EQ(p.due(at(200ms)), write_of(B, 42));
    p.set_target(B, 43, 100ms);
    p.write_finished(B, 42, false, at(250ms));
    EXPECT_EQ(p.due(at(350ms)), write_of(B, 43));
}

TEST(TransferPlan, WhatAFailedWriteLeftOnTheMonitorIsUnknown) {
    TransferPlan p;
    p.set_target(B, 70, 100ms);
    p.write_finished(B, 70, true, T0);
    p.set_target(B, 20, 100ms);
    p.write_finished(B, 20, false, at(100ms));
    EXPECT_EQ(p.state().brightness, std::nullopt);
    p.set_target(B, 70, 100ms);  // back where the monitor was before: written all the same
    EXPECT_EQ(p.due(at(200ms)), write_of(B, 70));
}

TEST(TransferPlan, ReadsFollowTheSameRuleAndHoldNoWriteBack) {
    TransferPlan p;
    p.request_read();
    p.read_finished(B, std::nullopt, T0);
    EXPECT_FALSE(p.state().accepting);
    EXPECT_EQ(p.due(T0), read_of(C));  // the other feature does not wait
    p.read_finished(C, 50, T0);
    EXPECT_EQ(p.next_time(), at(100ms));
    p.read_finished(B, std::nullopt, at(100ms));
    EXPECT_EQ(p.next_time(), at(600ms));
    // A target written meanwhile makes the read needless.
    p.set_target(B, 30, 100ms);
    EXPECT_EQ(p.due(at(200ms)), write_of(B, 30));
    p.write_finished(B, 30, true, at(200ms));
    EXPECT_EQ(p.next_time(), std::nullopt);
    EXPECT_EQ(p.state(), (MonitorState{30, 50, true}));
}

TEST(TransferPlan, AFeatureTheMonitorSaysItLacksIsNotAskedForAgain) {
    TransferPlan p;
    p.request_read();
    p.read_finished(B, 60, T0);
    p.read_finished(C, std::nullopt, T0, true);
    EXPECT_EQ(p.next_time(), std::nullopt);
    EXPECT_EQ(p.state(), (MonitorState{60, std::nullopt, true}));

    // Nor written again for the same target; a new target is tried.
    p.set_target(C, 55, 100ms);
    ASSERT_EQ(p.due(T0), write_of(C, 55));
    p.write_finished(C, 55, false, T0, true);
    EXPECT_EQ(p.next_time(), std::nullopt);
    EXPECT_TRUE(p.state().accepting);
    p.set_target(C, 56, 100ms);
    EXPECT_EQ(p.due(at(100ms)), write_of(C, 56));
}

TEST(TransferPlan, RewriteWritesTheTargetsAgainAndNothingWithoutOne) {
    TransferPlan p;
    p.request_read();
    p.read_finished(B, 70, T0);
    p.read_finished(C, 55, T0);
    p.rewrite();
    EXPECT_EQ(p.due(T0), std::nullopt);  // no target: nothing to write again
    p.set_target(B, 70, 100ms);
    EXPECT_EQ(p.due(T0), std::nullopt);  // the monitor holds it
    p.rewrite();
    EXPECT_EQ(p.due(T0), write_of(B, 70));
    p.write_finished(B, 70, true, T0);
    EXPECT_EQ(p.next_time(), std::nullopt);
}

TEST(TransferPlan, AfterStopNothingIsTriedAgain) {
    TransferPlan p;
    p.set_target(B, 40, 100ms);
    p.request_read();
    p.write_finished(B, 40, false, T0);
    p.read_finished(C, std::nullopt, T0);
    p.stop();
    EXPECT_EQ(p.next_time(), std::nullopt);
    EXPECT_TRUE(p.state().accepting);
}

TEST(TransferPlan, AFreshHandleTriesAgainAtOnce) {
    TransferPlan p;
    p.set_target(B, 40, 100ms);
    for (int i = 0; i < 4; ++i) p.write_finished(B, 40, false, T0);
    p.retry_now();
    EXPECT_EQ(p.due(at(100ms)), write_of(B, 40));
}

// The worker on its own thread, over a channel that a test can hold in the middle of a
// transfer, as a monitor that hangs would.
namespace {

class GatedMonitor {
  public:
    // Transfers wait here while the gate is closed.
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    [[nodiscard]] std::vector<std::string> log() const {
        std::lock_guard lock(mutex_);
        return log_;
    }
    [[nodiscard]] bool waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    void note(std::string what) {
        std::lock_guard lock(mutex_);
        log_.push_back(std::move(what));
    }
    void pass(const std::string& what) {
        std::unique_lock lock(mutex_);
        waiting_ = !open_;
        changed_.wait(lock, [this] { return open_; });
        waiting_ = false;
        log_.push_back(what);
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    bool waiting_ = false;
    std::vector<std::string> log_;
};

class GatedChannel final : public VcpChannel {
  public:
    explicit GatedChannel(std::shared_ptr<GatedMonitor> m) : m_(std::move(m)) {}
    ~GatedChannel() override { m_->note("release"); }
    VcpReadResult read(VcpCode code) override {
        m_->pass("read(" + std::to_string(static_cast<int>(code)) + ")");
        return VcpReading{50, 100, 0};
    }
    VcpWriteResult write(VcpCode code, std::uint16_t value) override {
        m_->pass("write(" + std::to_string(static_cast<int>(code)) + "," + std::to_string(value) +
                 ")");
        return {};
    }

  private:
    std::shared_ptr<GatedMonitor> m_;
};

DdcDisplay gated(const std::shared_ptr<GatedMonitor>& m, const std::string& name) {
    return DdcDisplay(DdcBackend::MonitorConfiguration, name, std::make_unique<GatedChannel>(m));
}

bool has(const std::shared_ptr<GatedMonitor>& m, const std::string& entry) {
    const auto log = m->log();
    return std::find(log.begin(), log.end(), entry) != log.end();
}

}  // namespace

TEST(MonitorWorker, AMonitorThatHangsHoldsNoOtherBackAndTheLatestTargetWins) {
    auto slow = std::make_shared<GatedMonitor>();
    auto quick = std::make_shared<GatedMonitor>();
    MonitorWorker slow_worker(gated(slow, "slow"), nullptr);
    MonitorWorker quick_worker(gated(quick, "quick"), nullptr);

    slow->close();
    slow_worker.set_target(VcpCode::Brightness, 30, 0ms);
    ASSERT_TRUE(wait_until([&] { return slow->waiting(); }));
    // While the slow monitor hangs in its write, the other one is written, and everything
    // asked of the slow one's worker returns at once.
    quick_worker.set_target(VcpCode::Brightness, 30, 0ms);
    EXPECT_TRUE(wait_until([&] { return has(quick, "write(16,30)"); }));
    for (std::uint16_t v : {31, 32, 33}) slow_worker.set_target(VcpCode::Brightness, v, 0ms);
    EXPECT_EQ(slow_worker.target(VcpCode::Brightness), 33);

    slow->open();
    ASSERT_TRUE(wait_until([&] { return slow_worker.state().brightness == 33; }));
    EXPECT_EQ(slow->log(), (std::vector<std::string>{"write(16,30)", "write(16,33)"}));
}

TEST(MonitorWorker, DestroyingItWaitsForNothingAndTheHandleGoesOnItsThread) {
    auto m = std::make_shared<GatedMonitor>();
    std::atomic<int> news{0};
    auto worker = std::make_unique<MonitorWorker>(gated(m, "m"), [&news] { ++news; });
    worker->set_target(VcpCode::Brightness, 10, 0ms);
    ASSERT_TRUE(wait_until([&] { return news.load() == 1; }));
    m->close();
    worker->set_target(VcpCode::Brightness, 20, 0ms);
    ASSERT_TRUE(wait_until([&] { return m->waiting(); }));
    worker->set_target(VcpCode::Contrast, 20, 0ms);
    worker.reset();  // returns while the transfer hangs
    EXPECT_FALSE(has(m, "release"));
    m->open();
    ASSERT_TRUE(wait_until([&] { return has(m, "release"); }));
    // The transfer under way ended; nothing after it, and no news after the worker went.
    EXPECT_EQ(m->log(), (std::vector<std::string>{"write(16,10)", "write(16,20)", "release"}));
    EXPECT_EQ(news.load(), 1);
}

TEST(MonitorWorker, AFreshHandleIsTakenBetweenTransfersAndTheOldOneReleased) {
    auto first = std::make_shared<GatedMonitor>();
    auto second = std::make_shared<GatedMonitor>();
    MonitorWorker worker(gated(first, "first"), nullptr);
    worker.set_target(VcpCode::Brightness, 10, 0ms);
    ASSERT_TRUE(wait_until([&] { return worker.state().brightness == 10; }));
    worker.replace_display(gated(second, "second"));
    worker.request_read();
    // The monitor reads 50 through the fresh handle: the target is written again.
    ASSERT_TRUE(wait_until([&] { return has(second, "write(16,10)"); }));
    EXPECT_EQ(first->log(), (std::vector<std::string>{"write(16,10)", "release"}));
    EXPECT_EQ(second->log(), (std::vector<std::string>{"read(16)", "read(18)", "write(16,10)"}));
}

TEST(DisplayScanner, ScansOnEachAskAndOnceMoreForAnAskMadeDuringAScan) {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> scans{0};
    std::atomic<int> done{0};
    DisplayScanner scanner(
        [&] {
            // The first scan hangs until the gate opens, as a monitor slow to answer would.
            if (++scans == 1) {
                std::unique_lock lock(mutex);
                opened.wait(lock, [&] { return open; });
            }
            return std::vector<DdcDisplay>{};
        },
        [&] { ++done; });

    scanner.scan_now();
    ASSERT_TRUE(wait_until([&] { return scans.load() == 1; }));
    scanner.scan_now();
    scanner.scan_now();
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    ASSERT_TRUE(wait_until([&] { return done.load() == 2; }));
    EXPECT_EQ(scans.load(), 2);
    EXPECT_TRUE(scanner.take().has_value());
    EXPECT_FALSE(scanner.take().has_value());

    // Asked again once idle, and after a settling time, it scans again.
    scanner.scan_now();
    ASSERT_TRUE(wait_until([&] { return done.load() == 3; }));
    scanner.scan_after(std::chrono::steady_clock::now(), 20ms);
    ASSERT_TRUE(wait_until([&] { return done.load() == 4; }));
    EXPECT_EQ(scans.load(), 4);
}
