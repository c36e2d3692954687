#include <gtest/gtest.h>

#include <algorithm>

#include "engine/duplication_errors.h"
#include "support/duplication_fakes.h"

using Calls = std::vector<std::string>;
using Path = DuplicationSampler::Path;

namespace {

// A duplication reader over a scripted frame source, with a recording fall-back that answers grey.
struct Fixture {
    CallLog log;
    FakeFrameSource* source = nullptr;
    FakePictureReader* fallback = nullptr;
    std::unique_ptr<DuplicationSampler> sampler;

    Fixture() {
        auto s = std::make_unique<FakeFrameSource>(log);
        auto f = std::make_unique<FakePictureReader>(log);
        source = s.get();
        fallback = f.get();
        fallback->colour = {128, 128, 128};
        sampler = std::make_unique<DuplicationSampler>(std::move(s), std::move(f));
    }

    // Takes one sample of 1920 x 1080 and returns the calls it made.
    Calls sample(Rgb* colour = nullptr, int width = 1920, int height = 1080) {
        log.clear();
        const Rgb got = to_rgb(sampler->read_mean(width, height));
        if (colour) *colour = got;
        return log.calls;
    }

    [[nodiscard]] long count(const std::string& call) const {
        return std::count(log.calls.begin(), log.calls.end(), call);
    }
};

const Rgb duplicated{10, 20, 30};
const Rgb grey{128, 128, 128};

}  // namespace

TEST(DuplicationSampler, NewPictureIsReducedReleasedAndHeldWhileNothingChanges) {
    Fixture f;
    f.source->frames = {FrameStatus::Picture};
    Rgb colour;
    EXPECT_EQ(f.sample(&colour), (Calls{"open", "acquire", "reduce(1920x1080)", "release"}));
    EXPECT_EQ(colour, duplicated);

    // The source is scripted to give the grey of the fall-back if asked again: it is not.
    f.source->mean = FrameMean{128.0, 128.0, 128.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.sample(&colour), (Calls{"acquire"}));
        EXPECT_EQ(colour, duplicated);
    }
    EXPECT_EQ(f.sampler->path(), Path::Duplication);
}

TEST(DuplicationSampler, PointerOnlyFrameIsGivenBackAndKeepsTheAverage) {
    Fixture f;
    f.source->frames = {FrameStatus::Picture, FrameStatus::PointerOnly, FrameStatus::Picture};
    f.sample();
    f.source->mean = FrameMean{200.4, 0.5, 254.5};
    Rgb colour;
    EXPECT_EQ(f.sample(&colour), (Calls{"acquire", "release"}));
    EXPECT_EQ(colour, duplicated);
    // The next picture is rounded to the nearest step per channel.
    EXPECT_EQ(f.sample(&colour), (Calls{"acquire", "reduce(1920x1080)", "release"}));
    EXPECT_EQ(colour, (Rgb{200, 1, 255}));
}

TEST(DuplicationSampler, FallBackUntilAFirstFrameHasArrivedForTheAreaAsked) {
    Fixture f;
    Rgb colour;
    // Made, but no frame yet: there is no average to repeat.
    EXPECT_EQ(f.sample(&colour), (Calls{"open", "acquire", "sample(1920x1080)"}));
    EXPECT_EQ(colour, grey);
    f.source->frames = {FrameStatus::Picture};
    EXPECT_EQ(f.sample(&colour), (Calls{"acquire", "reduce(1920x1080)", "release"}));
    EXPECT_EQ(colour, duplicated);
    // Another area than the one averaged: the last average does not describe it.
    EXPECT_EQ(f.sample(&colour, 1280, 720), (Calls{"acquire", "sample(1280x720)"}));
    EXPECT_EQ(colour, grey);
}

TEST(DuplicationSampler, AccessLostMakesTheDuplicationAgainOnTheNextSample) {
    Fixture f;
    f.source->frames = {FrameStatus::Picture, FrameStatus::AccessLost};
    f.sample();
    Rgb colour;
    EXPECT_EQ(f.sample(&colour), (Calls{"acquire", "sample(1920x1080)"}));
    EXPECT_EQ(colour, grey);
    // The picture may have changed with the mode: the old average is not repeated.
    EXPECT_EQ(f.sample(&colour), (Calls{"open", "acquire", "sample(1920x1080)"}));
    f.source->frames = {FrameStatus::Picture};
    f.source->mean = FrameMean{1.0, 2.0, 3.0};
    EXPECT_EQ(f.sample(&colour), (Calls{"acquire", "reduce(1920x1080)", "release"}));
    EXPECT_EQ(colour, (Rgb{1, 2, 3}));
}

TEST(DuplicationSampler, AccessLostAgainBeforeAPictureWaitsBeforeTheNextAttempt) {
    Fixture f;
    f.source->frames = {FrameStatus::Picture, FrameStatus::AccessLost, FrameStatus::AccessLost};
    f.sample();
    f.sample();  // lost after a picture: made again at once
    EXPECT_EQ(f.sample(),
              (Calls{"open", "acquire", "sample(1920x1080)"}));  // lost again, no picture
    EXPECT_EQ(f.sampler->path(), Path::FallbackForNow);
    f.log.clear();
    for (int i = 0; i < DuplicationSampler::samples_between_attempts; ++i)
        (void)f.sampler->read_mean(1920, 1080);
    EXPECT_EQ(f.count("open"), 0);
    f.source->frames = {FrameStatus::Picture};
    EXPECT_EQ(f.sample(), (Calls{"open", "acquire", "reduce(1920x1080)", "release"}));
}

TEST(DuplicationSampler, RefusedForGoodHandsEverySampleToTheFallbackAndNeverAsksAgain) {
    Fixture f;
    f.source->opens = {OpenOutcome::RefusedForGood};
    Rgb colour;
    EXPECT_EQ(f.sample(&colour), (Calls{"open", "source.freed", "sample(1920x1080)"}));
    EXPECT_EQ(colour, grey);
    EXPECT_EQ(f.sampler->path(), Path::FallbackForGood);
    f.log.clear();
    for (int i = 0; i < 5 * DuplicationSampler::samples_between_attempts; ++i) {
        f.fallback->colour = {static_cast<std::uint8_t>(i), 0, 0};
        EXPECT_EQ(to_rgb(f.sampler->read_mean(800, 600)), f.fallback->colour);
    }
    EXPECT_EQ(f.count("sample(800x600)"), 5 * DuplicationSampler::samples_between_attempts);
    EXPECT_EQ(f.log.calls.size(),
              static_cast<std::size_t>(5 * DuplicationSampler::samples_between_attempts));
}

TEST(DuplicationSampler, RefusedForNowIsAskedAgainOnlyAfterAPause) {
    Fixture f;
    f.source->opens = {OpenOutcome::RefusedForNow, OpenOutcome::RefusedForNow};
    EXPECT_EQ(f.sample(), (Calls{"open", "sample(1920x1080)"}));
    EXPECT_EQ(f.sampler->path(), Path::FallbackForNow);
    f.log.clear();
    for (int i = 0; i < DuplicationSampler::samples_between_attempts; ++i)
        (void)f.sampler->read_mean(1920, 1080);
    EXPECT_EQ(f.count("open"), 0);
    EXPECT_EQ(f.count("sample(1920x1080)"), DuplicationSampler::samples_between_attempts);

    EXPECT_EQ(f.sample(), (Calls{"open", "sample(1920x1080)"}));  // refused a second time
    for (int i = 0; i < DuplicationSampler::samples_between_attempts; ++i)
        (void)f.sampler->read_mean(1920, 1080);
    f.source->frames = {FrameStatus::Picture};
    Rgb colour;
    EXPECT_EQ(f.sample(&colour), (Calls{"open", "acquire", "reduce(1920x1080)", "release"}));
    EXPECT_EQ(colour, duplicated);
    EXPECT_EQ(f.sampler->path(), Path::Duplication);
}

TEST(DuplicationSampler, FailuresFallBackAndRetryAfterAPause) {
    struct Case {
        const char* name;
        FrameStatus status;
        bool reduce_fails;
        Calls failing_sample;
    };
    const Case cases[] = {
        {"acquire fails", FrameStatus::Failed, false, {"acquire", "sample(1920x1080)"}},
        {"reduction fails",
         FrameStatus::Picture,
         true,
         {"acquire", "reduce(1920x1080)", "release", "sample(1920x1080)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.source->frames = {FrameStatus::Picture, c.status};
        f.sample();
        if (c.reduce_fails) f.source->mean.reset();
        Rgb colour;
        EXPECT_EQ(f.sample(&colour), c.failing_sample);
        EXPECT_EQ(colour, grey);
        EXPECT_FALSE(f.source->holding());
        EXPECT_EQ(f.sampler->path(), Path::FallbackForNow);
        f.log.clear();
        for (int i = 0; i < DuplicationSampler::samples_between_attempts; ++i)
            (void)f.sampler->read_mean(1920, 1080);
        EXPECT_EQ(f.count("open"), 0);
        EXPECT_EQ(f.sample(), (Calls{"open", "acquire", "sample(1920x1080)"}));
    }
}

TEST(DuplicationSampler, RefusalsAreTakenForGoodOnlyWhereNothingCanChange) {
    using namespace duplication_errors;
    struct Case {
        std::uint32_t hresult;
        OpenOutcome outcome;
    };
    const Case cases[] = {
        {not_implemented, OpenOutcome::RefusedForGood},  // an implementation without it
        {unsupported, OpenOutcome::RefusedForGood},      // an adapter without it
        {access_denied, OpenOutcome::RefusedForNow},     // another desktop is shown
        {not_currently_available, OpenOutcome::RefusedForNow},
        {session_disconnected, OpenOutcome::RefusedForNow},
        {device_removed, OpenOutcome::RefusedForNow},
        {access_lost, OpenOutcome::RefusedForNow},
        {0x80004005u, OpenOutcome::RefusedForNow},  // anything else
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal_outcome(c.hresult), c.outcome) << std::hex << c.hresult;
    }
}
