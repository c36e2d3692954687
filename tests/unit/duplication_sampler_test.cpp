#include <gtest/gtest.h>

#include <algorithm>

#include "engine/duplication_errors.h"
#include "engine/overlay_capture.h"
#include "support/duplication_fakes.h"
#include "support/wait.h"

using Calls = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

WatchOrder watch_area(int width, int height, int generation) {
    return {WatchOrder::Kind::Watch, width, height, generation};
}
const WatchOrder rest{WatchOrder::Kind::Rest};
const WatchOrder stop{WatchOrder::Kind::Stop};

// The watch over a scripted frame source, driven round by round, told to watch 1920 x 1080.
struct WatchRig {
    CallLog log;
    FakeFrameSource* source = nullptr;
    FakeWatchOrders* orders = nullptr;
    ChannelReceiver<PictureNews> news;
    std::unique_ptr<DuplicationWatch> watch;
    bool going = true;

    explicit WatchRig(NewsWhen when = NewsWhen::LevelChanges, bool ordered = true) {
        auto s = std::make_unique<FakeFrameSource>(log);
        auto o = std::make_unique<FakeWatchOrders>(log);
        source = s.get();
        orders = o.get();
        if (ordered) orders->pending = {watch_area(1920, 1080, 1)};
        auto [tx, rx] = make_channel<PictureNews>();
        news = std::move(rx);
        this->watch = std::make_unique<DuplicationWatch>(std::move(s), std::move(o), tx, when);
    }

    // One round; returns its calls.
    Calls step() {
        log.clear();
        going = watch->step();
        return log.calls;
    }
    // A picture arrives with this mean and is averaged.
    Calls picture(ColorMean mean) {
        source->frames = {FrameStatus::Picture};
        source->mean = mean;
        return step();
    }
    // What the watch told the engine since last asked.
    std::vector<PictureNews> told() {
        std::vector<PictureNews> all;
        while (auto n = news.try_receive()) all.push_back(*n);
        return all;
    }
};

const Calls averaged{"acquire(1000)", "reduce(1920x1080)", "release", "wait(50)"};
const Calls opened_and_averaged{"open", "acquire(1000)", "reduce(1920x1080)", "release",
                                "wait(50)"};

bool is_picture(const PictureNews& n, Rgb colour) {
    return n.kind == PictureNews::Kind::Picture && to_rgb(n.colour) == colour;
}

}  // namespace

TEST(DuplicationWatch, WaitsForOrdersBeforeMakingAnyDuplication) {
    WatchRig w(NewsWhen::LevelChanges, /*ordered=*/false);
    EXPECT_EQ(w.step(), Calls{"wait(forever)"});
    w.orders->during_waits = {watch_area(1920, 1080, 1)};
    EXPECT_EQ(w.step(), Calls{"wait(forever)"});
    w.source->frames = {FrameStatus::Picture};
    EXPECT_EQ(w.step(), opened_and_averaged);
    EXPECT_TRUE(w.going);
}

TEST(DuplicationWatch, AStillScreenCostsOneFrameWaitARoundAndTellsNothing) {
    WatchRig w;
    w.source->frames = {FrameStatus::Picture};
    EXPECT_EQ(w.step(), opened_and_averaged);
    const auto first = w.told();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(is_picture(first[0], {10, 20, 30}));
    EXPECT_EQ(first[0].capture_width, 1920);
    EXPECT_EQ(first[0].generation, 1);

    // Each wait that ends without a frame: no average, no news, no pause.
    for (int round = 0; round < 5; ++round) EXPECT_EQ(w.step(), Calls{"acquire(1000)"});
    EXPECT_TRUE(w.told().empty());
}

TEST(DuplicationWatch, FramesThatOnlyMoveThePointerAreGivenBackUnaveraged) {
    WatchRig w;
    w.picture({10, 20, 30});
    w.told();
    w.source->frames = {FrameStatus::PointerOnly, FrameStatus::PointerOnly};
    EXPECT_EQ(w.step(), (Calls{"acquire(1000)", "release"}));
    EXPECT_EQ(w.step(), (Calls{"acquire(1000)", "release"}));
    EXPECT_TRUE(w.told().empty());
}

TEST(DuplicationWatch, EveryAverageIsFollowedByARestWhileTheFramesPileUp) {
    // A video: a new picture is ready every time the watch asks. It asks only after each rest,
    // so it averages the newest frame at most once per rest.
    WatchRig w(NewsWhen::ColourChanges);
    for (int frame = 0; frame < 10; ++frame) {
        const float grey = 100.0f + static_cast<float>(frame);
        EXPECT_EQ(w.picture({grey, grey, grey}), frame == 0 ? opened_and_averaged : averaged);
    }
    EXPECT_EQ(w.told().size(), 10u);
}

TEST(DuplicationWatch, TellsOnlyWhatChangesWhatTheEngineMakesOfThePicture) {
    struct Case {
        const char* name;
        ColorMean before, after;
        bool by_level, by_colour;
    };
    const Case cases[] = {
        {"dark stays dark", {10, 20, 30}, {12, 20, 30}, false, true},
        {"bright stays bright", {200, 200, 200}, {201, 200, 200}, false, true},
        {"a step in between levels", {128, 128, 128}, {129, 129, 129}, true, true},
        {"within the same rounding", {128.2, 128, 128}, {127.9, 128, 128}, false, false},
        {"dark to bright", {0, 0, 0}, {255, 255, 255}, true, true},
    };
    for (const Case& c : cases) {
        for (NewsWhen when : {NewsWhen::LevelChanges, NewsWhen::ColourChanges}) {
            SCOPED_TRACE(testing::Message()
                         << c.name
                         << (when == NewsWhen::LevelChanges ? ", by level" : ", by colour"));
            WatchRig w(when);
            w.picture(c.before);
            EXPECT_EQ(w.told().size(), 1u) << "the first picture is always told";
            w.picture(c.after);
            EXPECT_EQ(w.told().size(), when == NewsWhen::LevelChanges ? c.by_level : c.by_colour);
        }
    }
}

TEST(DuplicationWatch, SmallChangesAddUpAgainstWhatWasLastTold) {
    WatchRig w(NewsWhen::ColourChanges);
    w.picture({100.0, 100.0, 100.0});
    w.told();
    // Each frame 0.15 of a step darker than the one before: told once the rounding changes.
    for (int frame = 1; frame <= 3; ++frame) {
        w.picture({static_cast<float>(100.0 - 0.15 * frame), 100.0f, 100.0f});
        EXPECT_TRUE(w.told().empty()) << "frame " << frame;
    }
    w.picture({99.4, 100.0, 100.0});
    const auto told = w.told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(is_picture(told[0], {99, 100, 100}));
}

TEST(DuplicationWatch, AccessLostAfterAPictureIsToldAndTheDuplicationMadeAgainAtOnce) {
    WatchRig w;
    w.picture({10, 20, 30});
    w.told();
    w.source->frames = {FrameStatus::AccessLost};
    EXPECT_EQ(w.step(), (Calls{"acquire(1000)", "close"}));
    auto told = w.told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, PictureNews::Kind::Lost);
    // Its first frame is the whole picture, told again although it did not change: the engine
    // let go of it with the news of the loss.
    EXPECT_EQ(w.picture({10, 20, 30}), opened_and_averaged);
    told = w.told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(is_picture(told[0], {10, 20, 30}));
}

TEST(DuplicationWatch, AccessLostAgainBeforeAPictureWaitsBeforeTheNextAttempt) {
    WatchRig w;
    w.picture({10, 20, 30});
    w.source->frames = {FrameStatus::AccessLost};
    w.step();  // lost after a picture: made again at once
    w.told();
    w.source->frames = {FrameStatus::AccessLost};
    EXPECT_EQ(w.step(), (Calls{"open", "acquire(1000)", "close", "wait(2000)"}));
    EXPECT_TRUE(w.told().empty()) << "the engine holds no picture of this duplication";
    w.source->frames = {FrameStatus::Picture};
    EXPECT_EQ(w.step(), opened_and_averaged);
}

TEST(DuplicationWatch, RefusedForGoodEndsTheWatchAndFreesTheDevice) {
    WatchRig w;
    w.source->opens = {OpenOutcome::RefusedForGood};
    EXPECT_EQ(w.step(), (Calls{"open", "source.freed"}));
    EXPECT_FALSE(w.going);
    const auto told = w.told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, PictureNews::Kind::RefusedForGood);
}

TEST(DuplicationWatch, RefusedForNowIsAskedAgainAfterAPause) {
    WatchRig w;
    w.source->opens = {OpenOutcome::RefusedForNow, OpenOutcome::RefusedForNow};
    EXPECT_EQ(w.step(), (Calls{"open", "wait(2000)"}));
    EXPECT_EQ(w.step(), (Calls{"open", "wait(2000)"}));
    EXPECT_TRUE(w.told().empty());
    w.source->frames = {FrameStatus::Picture};
    EXPECT_EQ(w.step(), opened_and_averaged);
    EXPECT_TRUE(w.going);
}

TEST(DuplicationWatch, FailuresAreToldAndRetriedAfterAPause) {
    struct Case {
        const char* name;
        bool reduce_fails;
        Calls failing_round;
    };
    const Case cases[] = {
        {"frame fails", false, {"acquire(1000)", "close", "wait(2000)"}},
        {"average fails",
         true,
         {"acquire(1000)", "reduce(1920x1080)", "release", "close", "wait(2000)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchRig w;
        w.picture({10, 20, 30});
        w.told();
        w.source->frames = {c.reduce_fails ? FrameStatus::Picture : FrameStatus::Failed};
        if (c.reduce_fails) w.source->mean.reset();
        EXPECT_EQ(w.step(), c.failing_round);
        EXPECT_FALSE(w.source->holding());
        const auto told = w.told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kind, PictureNews::Kind::Lost);
        w.source->mean = ColorMean{10, 20, 30};
        EXPECT_EQ(w.picture({10, 20, 30}), opened_and_averaged);
        EXPECT_EQ(w.told().size(), 1u);
    }
}

TEST(DuplicationWatch, RestDropsTheDuplicationUntilToldToWatchAgain) {
    WatchRig w;
    w.picture({10, 20, 30});
    w.told();
    w.orders->pending = {rest};
    w.orders->during_waits = {watch_area(1920, 1080, 2)};
    EXPECT_EQ(w.step(), (Calls{"close", "wait(forever)"}));
    // Made anew, its first frame is told again: the engine let go of the picture to rest.
    EXPECT_EQ(w.picture({10, 20, 30}), opened_and_averaged);
    const auto told = w.told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].generation, 2);
}

TEST(DuplicationWatch, AnotherAreaMakesTheDuplicationAgainForAWholeFirstFrame) {
    WatchRig w;
    w.picture({10, 20, 30});
    w.told();
    w.orders->pending = {watch_area(1280, 720, 2)};
    w.source->frames = {FrameStatus::Picture};
    EXPECT_EQ(w.step(),
              (Calls{"close", "open", "acquire(1000)", "reduce(1280x720)", "release", "wait(50)"}));
    const auto told = w.told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].capture_width, 1280);
    EXPECT_EQ(told[0].capture_height, 720);
    EXPECT_EQ(told[0].generation, 2);
}

TEST(DuplicationWatch, StopEndsTheWatchEvenDuringARest) {
    {
        WatchRig w;
        w.orders->pending = {stop};
        EXPECT_EQ(w.step(), Calls{});
        EXPECT_FALSE(w.going);
    }
    {
        WatchRig w;
        w.orders->during_waits = {stop};
        w.picture({10, 20, 30});
        EXPECT_FALSE(w.going);
    }
}

TEST(DuplicationWatch, RefusalsAreTakenForGoodOnlyWhereNothingCanChange) {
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

namespace {

// The engine's reader with the watch on its own thread over queued frames, and a recording
// fall-back that answers grey. Wake-ups of the engine are counted through a channel, which
// also lets the test wait for one.
struct ReaderRig {
    CallLog log;
    FakePictureReader* fallback = nullptr;
    QueuedFrameSource* source = nullptr;  // owned by the watch once it runs
    std::unique_ptr<DuplicationReader> reader;
    ChannelReceiver<int> wakes;

    explicit ReaderRig(ColorMean on_screen = {10, 20, 30}) {
        auto f = std::make_unique<FakePictureReader>(log);
        fallback = f.get();
        fallback->colour = {128, 128, 128};
        auto s = std::make_unique<QueuedFrameSource>(on_screen);
        source = s.get();
        reader = std::make_unique<DuplicationReader>(
            [s = std::shared_ptr<QueuedFrameSource>(std::move(s))]() mutable {
                return std::unique_ptr<FrameSource>(new SourceHandle(s));
            },
            NewsWhen::LevelChanges, std::move(f));
        auto [tx, rx] = make_channel<int>();
        wakes = std::move(rx);
        reader->set_wake([tx = tx] { tx.send(1); });
    }

    // Waits for the watch to wake the engine; fails the test after a long while.
    void woken() { ASSERT_TRUE(wakes.receive_for(10s).has_value()) << "the engine was not woken"; }

    Reading read(int width = 1920, int height = 1080) {
        log.clear();
        return reader->read(width, height);
    }

  private:
    // The watch owns its source; the test keeps using the same one.
    class SourceHandle final : public FrameSource {
      public:
        explicit SourceHandle(std::shared_ptr<QueuedFrameSource> s) : s_(std::move(s)) {}
        OpenOutcome open() override { return s_->open(); }
        FrameStatus acquire(std::chrono::milliseconds limit) override { return s_->acquire(limit); }
        std::optional<ColorMean> reduce(int w, int h) override { return s_->reduce(w, h); }
        void release() override { s_->release(); }
        void close() override { s_->close(); }

      private:
        std::shared_ptr<QueuedFrameSource> s_;
    };
};

using Path = DuplicationReader::Path;

}  // namespace

TEST(DuplicationReader, UntilTheWatchTellsAPictureTheFallBackServesAtItsOwnPace) {
    ReaderRig r;
    r.source->first_open = OpenOutcome::RefusedForNow;
    const Reading first = r.read();
    EXPECT_EQ(r.log.calls, Calls{"sample(1920x1080)"});
    EXPECT_EQ(to_rgb(first.colour), (Rgb{128, 128, 128}));
    EXPECT_EQ(r.reader->look_again_within(), std::optional(100ms));
    EXPECT_EQ(r.reader->path(), Path::FallbackForNow);
}

TEST(DuplicationReader, APictureWakesTheEngineAndServesUntilTheNextNews) {
    ReaderRig r;
    r.source->frame_on_open = false;
    EXPECT_EQ(to_rgb(r.read().colour), (Rgb{128, 128, 128}));  // starts the watch
    r.source->show({10, 20, 30});
    r.woken();
    Reading got = r.read();
    EXPECT_EQ(to_rgb(got.colour), (Rgb{10, 20, 30}));
    EXPECT_FALSE(got.unchanged);
    EXPECT_EQ(r.log.calls, Calls{"fallback.rest"}) << "the fall-back lets go of its copies";
    EXPECT_EQ(r.reader->look_again_within(), std::nullopt);
    EXPECT_EQ(r.reader->path(), Path::Duplication);

    got = r.read();
    EXPECT_TRUE(got.unchanged);
    EXPECT_TRUE(r.log.calls.empty());

    r.source->show({200, 200, 200});
    r.woken();
    got = r.read();
    EXPECT_EQ(to_rgb(got.colour), (Rgb{200, 200, 200}));
    EXPECT_FALSE(got.unchanged);
}

TEST(DuplicationReader, ALostDuplicationHandsTheReadingsBackToTheFallBack) {
    ReaderRig r;
    r.source->later_opens = OpenOutcome::RefusedForNow;
    r.read();
    r.woken();
    r.read();
    ASSERT_EQ(r.reader->path(), Path::Duplication);
    r.source->lose();
    r.woken();
    const Reading got = r.read();
    EXPECT_EQ(r.log.calls, Calls{"sample(1920x1080)"});
    EXPECT_EQ(to_rgb(got.colour), (Rgb{128, 128, 128}));
    EXPECT_EQ(r.reader->look_again_within(), std::optional(100ms));
}

TEST(DuplicationReader, RefusedForGoodLeavesEveryReadingToTheFallBack) {
    ReaderRig r;
    r.source->first_open = OpenOutcome::RefusedForGood;
    r.read();
    r.woken();
    r.read();
    EXPECT_EQ(r.reader->path(), Path::FallbackForGood);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.read(800, 600).colour.red, 128.0f);
        EXPECT_EQ(r.log.calls, Calls{"sample(800x600)"});
    }
    EXPECT_EQ(r.source->opened, 1) << "never asked again";
}

TEST(DuplicationReader, RestingForgetsThePictureAndWatchingAgainStartsAfresh) {
    ReaderRig r;
    r.read();
    r.woken();
    r.read();
    r.log.clear();
    r.source->frame_on_open = false;
    r.reader->rest();
    EXPECT_EQ(r.log.calls, Calls{"fallback.rest"});
    // The picture may change while nothing watches: the next reading is the fall-back's until
    // the new duplication's first frame is told, though it shows the same picture.
    const Reading got = r.read();
    EXPECT_EQ(r.log.calls, Calls{"sample(1920x1080)"});
    EXPECT_EQ(to_rgb(got.colour), (Rgb{128, 128, 128}));
    r.source->show({10, 20, 30});
    r.woken();
    EXPECT_EQ(to_rgb(r.read().colour), (Rgb{10, 20, 30}));
    EXPECT_EQ(r.source->opened, 2);
}

TEST(DuplicationReader, AnotherAreaIsReadByTheFallBackUntilTheWatchAveragesIt) {
    ReaderRig r;
    r.read();
    r.woken();
    r.read();
    r.source->frame_on_open = false;
    EXPECT_EQ(r.read(1280, 720).colour.red, 128.0f);
    EXPECT_EQ(r.log.calls, Calls{"sample(1280x720)"});
    r.source->show({10, 20, 30});
    r.woken();
    EXPECT_EQ(to_rgb(r.read(1280, 720).colour), (Rgb{10, 20, 30}));
    EXPECT_EQ(r.reader->path(), Path::Duplication);
}

namespace {

// A frame source the test keeps a hold of while a watch owns its handle.
class SharedSource final : public FrameSource {
  public:
    explicit SharedSource(std::shared_ptr<QueuedFrameSource> s) : s_(std::move(s)) {}
    OpenOutcome open() override { return s_->open(); }
    FrameStatus acquire(std::chrono::milliseconds limit) override { return s_->acquire(limit); }
    std::optional<ColorMean> reduce(int w, int h) override { return s_->reduce(w, h); }
    void release() override { s_->release(); }
    void close() override { s_->close(); }

  private:
    std::shared_ptr<QueuedFrameSource> s_;
};

}  // namespace

TEST(DuplicationReader, EachMonitorIsDuplicatedOnItsOwnOutputAndOnlyItsOwnPictureMovesItsReading) {
    CallLog log;
    // The outputs showing each monitor: black on the first, white on the second.
    const std::shared_ptr<QueuedFrameSource> outputs[2] = {
        std::make_shared<QueuedFrameSource>(ColorMean{0, 0, 0}),
        std::make_shared<QueuedFrameSource>(ColorMean{255, 255, 255})};
    std::vector<std::size_t> duplicated;
    CompensatedSampler sampler(
        [&](std::size_t monitor, const ScreenRect&) -> std::unique_ptr<PictureReader> {
            duplicated.push_back(monitor);
            auto fallback = std::make_unique<FakePictureReader>(log);
            fallback->colour = {128, 128, 128};
            return std::make_unique<DuplicationReader>(
                [output = outputs[monitor]] { return std::make_unique<SharedSource>(output); },
                NewsWhen::LevelChanges, std::move(fallback));
        },
        CapturedOverlays{});
    auto [tx, wakes] = make_channel<int>();
    sampler.set_wake([tx = tx] { tx.send(1); });
    const ScreenRect first{0, 0, 1920, 1080};
    const ScreenRect second{1920, 0, 3200, 1024};

    // Until each watch tells its first picture, that monitor's fall-back serves.
    auto both_are = [&](Rgb on_first, Rgb on_second) {
        return wait_until(
            [&] {
                const Rgb a = sampler.sample_monitor(0, first);
                const Rgb b = sampler.sample_monitor(1, second);
                return a == on_first && b == on_second;
            },
            10s, [&] { (void)wakes.receive_for(100ms); });
    };
    ASSERT_TRUE(both_are({0, 0, 0}, {255, 255, 255}));
    EXPECT_EQ(duplicated, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(sampler.look_again_within(), std::nullopt) << "both watches wake the engine";

    // A picture on the second output moves the second monitor's reading alone.
    outputs[1]->show({0, 0, 0});
    ASSERT_TRUE(wakes.receive_for(10s).has_value());
    ASSERT_TRUE(both_are({0, 0, 0}, {0, 0, 0}));
    outputs[0]->show({255, 255, 255});
    ASSERT_TRUE(both_are({255, 255, 255}, {0, 0, 0}));
    EXPECT_EQ(duplicated, (std::vector<std::size_t>{0, 1})) << "no duplication made again";
}
