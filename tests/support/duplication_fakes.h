#pragma once
// A scripted stand-in for the system's duplication of the screen, logging into the same call
// log as the other engine fakes.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "engine/duplication_sampler.h"
#include "support/engine_fakes.h"

// A fall-back reader that logs "sample(WxH)" and answers a fixed colour.
class FakePictureReader final : public PictureReader {
  public:
    explicit FakePictureReader(CallLog& log) : log_(log) {}
    ColorMean read_mean(int width, int height) override {
        log_.add("sample(" + std::to_string(width) + "x" + std::to_string(height) + ")");
        return {static_cast<float>(colour.red), static_cast<float>(colour.green),
                static_cast<float>(colour.blue)};
    }
    Rgb colour{};

  private:
    CallLog& log_;
};

class FakeFrameSource final : public FrameSource {
  public:
    explicit FakeFrameSource(CallLog& log) : log_(log) {}
    ~FakeFrameSource() override { log_.add("source.freed"); }

    // Outcomes handed out in order; once used up, every open succeeds and no frame arrives.
    std::deque<OpenOutcome> opens;
    std::deque<FrameStatus> frames;
    // What the next reductions give.
    std::optional<FrameMean> mean = FrameMean{10.0, 20.0, 30.0};

    OpenOutcome open() override {
        EXPECT_FALSE(holding_) << "a frame is still held when the duplication is made again";
        log_.add("open");
        return take(opens, OpenOutcome::Opened);
    }
    FrameStatus acquire() override {
        EXPECT_FALSE(holding_) << "a frame is acquired while another is held";
        log_.add("acquire");
        const FrameStatus status = take(frames, FrameStatus::NoNewFrame);
        holding_ = status == FrameStatus::Picture || status == FrameStatus::PointerOnly;
        return status;
    }
    std::optional<FrameMean> reduce(int width, int height) override {
        EXPECT_TRUE(holding_) << "reduced without a frame";
        log_.add("reduce(" + std::to_string(width) + "x" + std::to_string(height) + ")");
        return mean;
    }
    void release() override {
        EXPECT_TRUE(holding_) << "released without a frame";
        holding_ = false;
        log_.add("release");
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
