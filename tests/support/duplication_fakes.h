#pragma once
// Stand-ins for the system's duplication of the screen and for the engine's orders to the
// watch: scripted ones that log into the same call log as the other engine fakes (for the
// watch driven round by round on the test's thread), and a queue of frames that the watch's
// own thread can wait on (for the reader, which runs the watch on a thread).

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <optional>
#include <string>

#include "engine/duplication_sampler.h"
#include "support/engine_fakes.h"

// A fall-back reader that logs "sample(WxH)" and answers a fixed colour; it looks at the
// screen every 100 ms.
class FakePictureReader final : public PictureReader {
  public:
    explicit FakePictureReader(CallLog& log) : log_(log) {}
    Reading read(int width, int height) override {
        log_.add("sample(" + std::to_string(width) + "x" + std::to_string(height) + ")");
        return {{static_cast<float>(colour.red), static_cast<float>(colour.green),
                 static_cast<float>(colour.blue)}};
    }
    [[nodiscard]] std::optional<std::chrono::milliseconds> look_again_within() const override {
        return std::chrono::milliseconds(100);
    }
    void rest() override { log_.add("fallback.rest"); }
    Rgb colour{};

  private:
    CallLog& log_;
};

inline std::string limit_text(std::chrono::milliseconds limit) {
    return limit == WatchOrders::forever ? "forever" : std::to_string(limit.count());
}

class FakeFrameSource final : public FrameSource {
  public:
    explicit FakeFrameSource(CallLog& log) : log_(log) {}
    ~FakeFrameSource() override { log_.add("source.freed"); }

    // Outcomes handed out in order; once used up, every open succeeds and no frame arrives.
    std::deque<OpenOutcome> opens;
    std::deque<FrameStatus> frames;
    // What the next reductions give.
    std::optional<ColorMean> mean = ColorMean{10.0, 20.0, 30.0};

    OpenOutcome open() override {
        EXPECT_FALSE(holding_) << "a frame is still held when the duplication is made again";
        log_.add("open");
        return take(opens, OpenOutcome::Opened);
    }
    FrameStatus acquire(std::chrono::milliseconds limit) override {
        EXPECT_FALSE(holding_) << "a frame is acquired while another is held";
        log_.add("acquire(" + limit_text(limit) + ")");
        const FrameStatus status = take(frames, FrameStatus::NoNewFrame);
        holding_ = status == FrameStatus::Picture || status == FrameStatus::PointerOnly;
        return status;
    }
    std::optional<ColorMean> reduce(int width, int height) override {
        EXPECT_TRUE(holding_) << "reduced without a frame";
        log_.add("reduce(" + std::to_string(width) + "x" + std::to_string(height) + ")");
        return mean;
    }
    void release() override {
        EXPECT_TRUE(holding_) << "released without a frame";
        holding_ = false;
        log_.add("release");
    }
    void close() override {
        EXPECT_FALSE(holding_) << "the duplication is dropped while a frame is held";
        log_.add("close");
    }
    [[nodiscard]] bool holding() const { return holding_; }

  private:
    template <class T>
    static T take(std::deque<T>& queue, T otherwise) {
        if (queue.empty()) return otherwise;
        const T next = queue.front();
        queue.pop_front();
        return next;
    }

    CallLog& log_;
    bool holding_ = false;
};

// The engine's orders, scripted: `pending` are there to be taken at once; each wait logs
// "wait(MS)" or "wait(forever)" and is ended by the next of `during_waits` (nothing: the wait
// ran out).
class FakeWatchOrders final : public WatchOrders {
  public:
    explicit FakeWatchOrders(CallLog& log) : log_(log) {}
    std::optional<WatchOrder> take() override {
        if (pending.empty()) return std::nullopt;
        const WatchOrder order = pending.front();
        pending.pop_front();
        return order;
    }
    std::optional<WatchOrder> wait(std::chrono::milliseconds limit) override {
        log_.add("wait(" + limit_text(limit) + ")");
        if (during_waits.empty()) return std::nullopt;
        const std::optional<WatchOrder> order = during_waits.front();
        during_waits.pop_front();
        return order;
    }
    std::deque<WatchOrder> pending;
    std::deque<std::optional<WatchOrder>> during_waits;

  private:
    CallLog& log_;
};

// Frames that the watch's thread waits for, as on the system: the test shows a picture, the
// thread's wait ends with it. The first frame of each duplication is the picture shown last.
// Everything here is safe between the test's thread and the watch's.
class QueuedFrameSource final : public FrameSource {
  public:
    // `first`: the picture on the screen when the first duplication is made.
    explicit QueuedFrameSource(ColorMean first) : last_(first) {
        auto [tx, rx] = make_channel<Frame>();
        frames_tx_ = tx;
        frames_ = std::move(rx);
    }
    // A new picture on the screen.
    void show(ColorMean mean) { frames_tx_.send({FrameStatus::Picture, mean}); }
    // The duplication is lost (mode change, another desktop).
    void lose() { frames_tx_.send({FrameStatus::AccessLost, {}}); }
    // The outcome of every open after the first (which succeeds).
    std::atomic<OpenOutcome> later_opens{OpenOutcome::Opened};
    std::atomic<OpenOutcome> first_open{OpenOutcome::Opened};
    std::atomic<int> opened{0};
    // Off: a new duplication gives its first frame only once the test shows one, so that the
    // test knows which of its readings come before the first picture.
    std::atomic<bool> frame_on_open{true};

    OpenOutcome open() override {
        const OpenOutcome outcome = opened++ == 0 ? first_open.load() : later_opens.load();
        if (outcome == OpenOutcome::Opened && frame_on_open) {
            frames_tx_.send({FrameStatus::Picture, last_});
        }
        return outcome;
    }
    FrameStatus acquire(std::chrono::milliseconds limit) override {
        // A shorter wait than asked keeps the test's end prompt; the watch cannot tell.
        const auto frame = frames_.receive_for(std::min(limit, std::chrono::milliseconds(50)));
        if (!frame) return FrameStatus::NoNewFrame;
        if (frame->status == FrameStatus::Picture) last_ = frame->mean;
        return frame->status;
    }
    std::optional<ColorMean> reduce(int, int) override { return last_; }
    void release() override {}
    void close() override {}

  private:
    struct Frame {
        FrameStatus status;
        ColorMean mean;
    };
    ChannelSender<Frame> frames_tx_;
    ChannelReceiver<Frame> frames_;
    ColorMean last_;  // the watch's thread only, after construction
};
