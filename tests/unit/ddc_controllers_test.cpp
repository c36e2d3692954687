// The DDC/CI control over every monitor found, without threads: the test steps the scans and
// the monitors' transfers with a clock of its own, so every time below is exact.
#include <gtest/gtest.h>

#include "engine/ddc_control.h"
#include "support/ddc_fakes.h"
#include "support/engine_fakes.h"

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

const DdcTime T0 = DdcTime{} + 1000s;

constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb GREY_128{128, 128, 128};
constexpr Rgb WHITE{255, 255, 255};

class DdcMonitorControl : public ::testing::Test {
  protected:
    std::shared_ptr<FakeMonitor> monitor(const std::string& name, std::uint16_t brightness,
                                         std::uint16_t contrast) {
        auto m = std::make_shared<FakeMonitor>();
        m->name = name;
        m->values = {{VcpCode::Brightness, brightness}, {VcpCode::Contrast, contrast}};
        m->clock = [this] { return now; };
        list.present.push_back(m);
        return m;
    }

    // The controls, with the monitors found and read.
    void build() {
        DdcOptions options;
        options.threads = false;
        options.clock = [this] { return now; };
        d = std::make_unique<DdcControllers>(list.enumerator(), SceneSampler{&sampler, &area},
                                             reporter(), options);
        pass();
        for (auto& m : list.present) m->log.clear();
        for (auto& m : list.present) m->timeline.clear();
    }

    // What the engine does in a cycle besides ticking: takes in the news; then the scans and
    // the transfers due now happen.
    // (Twice: the reads of monitors a scan found are news of their own.)
    void pass() {
        levels.reset();
        for (int i = 0; i < 2; ++i) {
            d->step(now);
            if (auto l = d->poll()) levels = l;
        }
        d->step(now);
    }

    // Where the window would hear the news: the last list of monitors and whether a monitor
    // answered, and every look told, in order.
    EngineReporter reporter() {
        return [this](const EngineReport& r) {
            if (const auto* list = std::get_if<MonitorsFound>(&r)) {
                report = list->monitors;
                ++lists_told;
            }
            if (const auto* found = std::get_if<DdcAvailabilityFound>(&r)) {
                available = found->available;
                looks.push_back(*found);
            }
        };
    }

    // Time passes to `until`, the transfers due on the way happening when they fall due.
    void run_until(DdcTime until) {
        while (now < until) {
            now += 1ms;
            d->step(now);
        }
    }

    static Strings writes_of(const std::shared_ptr<FakeMonitor>& m) { return m->writes(); }

    FakeDisplayList list;
    CallLog calls;
    FakeSampler sampler{calls};
    CaptureArea area{640, 480};
    bool available = false;
    std::vector<DdcAvailabilityFound> looks;
    std::optional<DdcLevels> levels;  // what the last poll handed to the engine
    int lists_told = 0;
    DdcTime now = T0;
    std::unique_ptr<DdcControllers> d;
    std::optional<std::vector<MonitorReport>> report;
};

}  // namespace

TEST_F(DdcMonitorControl, EveryMonitorFoundIsReadThenGetsTheSlidersWhereTheyDiffer) {
    auto a = monitor("A", 70, 55);
    auto b = monitor("B", 30, 55);
    auto c = monitor("C", 70, 20);
    DdcOptions options;
    options.threads = false;
    options.clock = [this] { return now; };
    d = std::make_unique<DdcControllers>(list.enumerator(), SceneSampler{&sampler, &area},
                                         reporter(), options);
    EXPECT_FALSE(available);  // nothing is looked for on the engine's thread
    pass();
    EXPECT_TRUE(available);
    EXPECT_EQ(list.enumerations, 1);
    for (const auto& m : {a, b, c}) EXPECT_EQ(m->log, (Strings{"read(16)", "read(18)"}));

    d->manual_apply_now(70, 55);  // reads every monitor back first
    d->step(now);
    EXPECT_EQ(a->log, (Strings{"read(16)", "read(18)", "read(16)", "read(18)"}));
    EXPECT_EQ(writes_of(b), (Strings{"write(16,70)"}));
    EXPECT_EQ(writes_of(c), (Strings{"write(18,55)"}));
}

TEST_F(DdcMonitorControl, TheFirstLookIsToldOnceTheFirstMonitorControlledHasBeenRead) {
    auto a = monitor("A", 70, 55);
    monitor("B", 30, 40);
    DdcOptions options;
    options.threads = false;
    options.clock = [this] { return now; };
    d = std::make_unique<DdcControllers>(list.enumerator(), SceneSampler{&sampler, &area},
                                         reporter(), options);
    d->step(now);  // the scan
    EXPECT_EQ(d->poll(), std::nullopt);
    ASSERT_TRUE(report);  // the list already names them
    EXPECT_EQ(report->size(), 2u);
    EXPECT_TRUE(looks.empty());                 // but their levels are not known yet
    d->step(now);                               // the reads
    EXPECT_EQ(d->poll(), (DdcLevels{70, 55}));  // for the engine to take, once
    EXPECT_EQ(looks, (std::vector<DdcAvailabilityFound>{{true, DdcLevels{70, 55}}}));
    pass();
    EXPECT_EQ(levels, std::nullopt);
    EXPECT_EQ(looks.size(), 1u);

    // Later looks tell whether a monitor answered, without levels.
    a->values[VcpCode::Brightness] = 20;
    d->rescan();
    pass();
    EXPECT_EQ(levels, std::nullopt);
    EXPECT_EQ(looks.back(), (DdcAvailabilityFound{true, std::nullopt}));
}

TEST_F(DdcMonitorControl, TheFirstLookWithoutLevelsToTell) {
    struct Case {
        const char* name;
        bool monitor_found;
        bool first_left_out;
        bool reads_fail;
        std::optional<DdcLevels> levels;
    };
    const Case cases[] = {
        {"no monitor", false, false, false, std::nullopt},
        {"the first one left out: the next one's", true, true, false, DdcLevels{30, 40}},
        {"its reads fail", true, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.present.clear();
        looks.clear();
        if (c.monitor_found) {
            auto a = monitor("A", 70, 55);
            auto b = monitor("B", 30, 40);
            a->failing = b->failing = c.reads_fail;
        }
        DdcOptions options;
        options.threads = false;
        options.clock = [this] { return now; };
        d = std::make_unique<DdcControllers>(list.enumerator(), SceneSampler{&sampler, &area},
                                             reporter(), options);
        if (c.first_left_out) d->set_excluded({"path:A"});
        pass();
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(looks, (std::vector<DdcAvailabilityFound>{{c.monitor_found, c.levels}}));
    }
}

TEST_F(DdcMonitorControl, ValuesAreWrittenAsTheyAreInWholeSteps) {
    auto a = monitor("A", 55, 50);
    build();
    struct Case {
        float brightness;
        Strings writes;
    };
    const std::vector<Case> cases = {
        {55.4f, {}},
        {55.6f, {"write(16,56)"}},
        {56.4f, {}},
        {70.0f, {"write(16,70)"}},  // a slider at 70 writes 70, whatever the monitor's maximum
        {-3.0f, {"write(16,0)"}},
        {70000.0f, {"write(16,65535)"}},
    };
    for (const auto& c : cases) {
        a->log.clear();
        d->manual_tick(c.brightness, 50);
        run_until(now + 200ms);
        EXPECT_EQ(a->log, c.writes) << c.brightness;
    }
}

TEST_F(DdcMonitorControl, ADragWritesEachMonitorAtMostOnceEvery100msAndEndsOnItsLastValue) {
    auto a = monitor("A", 70, 50);
    auto b = monitor("B", 70, 50);
    build();
    // 70 to 40 in 480 ms, a step every 16 ms as pointer input comes.
    for (int i = 1; i <= 30; ++i) {
        d->manual_tick(static_cast<float>(70 - i), 50);
        run_until(now + 16ms);
    }
    run_until(now + 1s);
    for (const auto& m : {a, b}) {
        ASSERT_FALSE(m->timeline.empty());
        EXPECT_EQ(m->timeline.back().second, "write(16,40)");
        EXPECT_LE(m->timeline.size(), 6u);
        for (std::size_t i = 1; i < m->timeline.size(); ++i) {
            EXPECT_GE(m->timeline[i].first - m->timeline[i - 1].first, 100ms) << i;
        }
    }
}

TEST_F(DdcMonitorControl, AFailedWriteIsTriedAgainAfterGrowingGapsAndTheReportSaysSo) {
    auto a = monitor("A", 50, 50);
    auto b = monitor("B", 50, 50);
    build();
    a->failing = true;
    d->manual_tick(60, 50);
    d->step(now);
    run_until(T0 + 13s);
    std::vector<DdcSpan> tries;
    for (const auto& [at, what] : a->timeline) tries.push_back(at - T0);
    EXPECT_EQ(tries, (std::vector<DdcSpan>{0ms, 100ms, 600ms, 2600ms, 12600ms}));
    EXPECT_EQ(writes_of(b), (Strings{"write(16,60)"}));  // the other monitor took it at once
    pass();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->at(0).accepting);
    EXPECT_TRUE(report->at(1).accepting);

    a->failing = false;  // it takes the value at the next try, ten seconds on
    run_until(T0 + 22599ms);
    EXPECT_EQ(a->values[VcpCode::Brightness], 50);
    run_until(T0 + 22600ms);
    EXPECT_EQ(a->values[VcpCode::Brightness], 60);
    pass();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->at(0).accepting);
    EXPECT_EQ(report->at(0).brightness, 60);
}

TEST_F(DdcMonitorControl, ReadsAfterARescanFollowTheSameRule) {
    auto a = monitor("A", 40, 45);
    a->failing = true;
    build();
    run_until(T0 + 3s);
    std::vector<DdcSpan> tries;
    for (const auto& [at, what] : a->timeline) {
        if (what == "read(16)") tries.push_back(at - T0);
    }
    EXPECT_EQ(tries, (std::vector<DdcSpan>{100ms, 600ms, 2600ms}));  // the first try was at T0
    pass();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->at(0).accepting);
    a->failing = false;
    run_until(T0 + 13s);
    pass();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->at(0).accepting);
    EXPECT_EQ(report->at(0).brightness, 40);
    EXPECT_EQ(report->at(0).contrast, 45);
}

TEST_F(DdcMonitorControl, AutoMovesSmoothlyWritesAtMostOnceASecondAndEndsOnThePicturesLevel) {
    auto a = monitor("A", 80, 50);
    build();
    sampler.colour = BLACK;
    d->auto_apply_now(80, 20);  // reads first: the monitor shows the dark-scene level already
    d->step(now);
    EXPECT_EQ(a->log, (Strings{"read(16)", "read(18)"}));

    sampler.colour = WHITE;  // the picture turns bright: the target is 20
    bool settled_early = false;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        d->auto_tick(80, 20);
        if (cycle < 100 && !d->settling()) settled_early = true;
        run_until(now + 10ms);
    }
    EXPECT_FALSE(settled_early);
    EXPECT_FALSE(d->settling());
    const Strings written = writes_of(a);
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written.back(), "write(16,20)");
    EXPECT_LE(written.size(), 8u);
    int previous = 80;
    for (std::size_t i = 0; i < a->timeline.size(); ++i) {
        const auto& [at, what] = a->timeline[i];
        if (what.rfind("write", 0) != 0) continue;
        const int value = std::stoi(what.substr(9));
        EXPECT_LT(value, previous) << what;  // on its way down, never back
        previous = value;
        if (i > 2) {
            EXPECT_GE(at - a->timeline[i - 1].first, 1s) << what;
        }
    }
    // No jump from one end to the other.
    EXPECT_GT(std::stoi(written.front().substr(9)), 40);
}

TEST_F(DdcMonitorControl, AutoIsQuietWhileThePicturesRoundedLevelStays) {
    auto a = monitor("A", 50, 50);
    build();
    sampler.colour = GREY_128;  // 49.6: written as 50, which the monitor shows
    d->auto_apply_now(80, 20);
    for (const Rgb c : {Rgb{128, 128, 129}, GREY_128, Rgb{127, 128, 128}}) {
        sampler.colour = c;
        for (int i = 0; i < 100; ++i) {
            d->auto_tick(80, 20);
            run_until(now + 10ms);
        }
    }
    EXPECT_TRUE(writes_of(a).empty());
}

TEST_F(DdcMonitorControl, ARescanLetsAMonitorThatLeftGoAndReadsOneThatCameBack) {
    auto a = monitor("A", 70, 55);
    auto b = monitor("B", 70, 55);
    build();
    d->manual_tick(70, 55);
    list.present = {a};
    d->rescan();
    pass();
    EXPECT_TRUE(available);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 1u);
    EXPECT_EQ(report->at(0).name, "A");
    // A keeps its worker with a fresh handle (the old one released) and reads again.
    EXPECT_EQ(a->log, (Strings{"release", "read(16)", "read(18)"}));
    EXPECT_EQ(b->log, (Strings{"release"}));

    list.present.clear();
    d->rescan();
    pass();
    EXPECT_FALSE(available);

    b->values[VcpCode::Brightness] = 30;  // changed on the monitor while it was away
    b->log.clear();
    list.present = {b};
    d->rescan();
    pass();
    EXPECT_TRUE(available);
    d->manual_tick(70, 55);  // the sliders still say 70 and 55: only brightness differs
    d->step(now);
    EXPECT_EQ(b->log, (Strings{"read(16)", "read(18)", "write(16,70)"}));
}

TEST_F(DdcMonitorControl, ALeftOutMonitorIsNotSpokenToAndOneTakenBackIsReadThenWritten) {
    auto a = monitor("A", 50, 50);
    auto b = monitor("B", 50, 50);
    build();
    const std::string b_key = d->monitors().report().at(1).key;
    d->set_excluded({b_key});
    d->manual_tick(60, 50);
    run_until(now + 1s);
    EXPECT_EQ(writes_of(a), (Strings{"write(16,60)"}));
    EXPECT_TRUE(b->log.empty());
    pass();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->at(0).left_out);
    EXPECT_TRUE(report->at(1).left_out);

    // Left out while its write keeps failing: the tries end.
    d->set_excluded({});
    b->failing = true;
    d->manual_tick(61, 50);
    run_until(now + 200ms);
    d->set_excluded({b_key});
    b->log.clear();
    run_until(now + 30s);
    EXPECT_TRUE(b->log.empty());

    // Taken back: read, then the sliders written where they differ.
    b->failing = false;
    d->set_excluded({});
    d->manual_tick(61, 50);
    d->step(now);
    EXPECT_EQ(b->log, (Strings{"read(16)", "read(18)", "write(16,61)"}));
    // A rescan keeps it left out.
    d->set_excluded({b_key});
    d->rescan();
    pass();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->at(1).left_out);
}

TEST_F(DdcMonitorControl, WakingWritesTheTargetsAgainWhileTheMonitorsAreInUse) {
    auto a = monitor("A", 50, 50);
    build();
    d->manual_tick(70, 55);
    run_until(now + 1s);
    EXPECT_EQ(writes_of(a), (Strings{"write(16,70)", "write(18,55)"}));
    // Back from sleep, the monitor has reset itself; what is known says 70 and 55 all the same.
    a->values = {{VcpCode::Brightness, 100}, {VcpCode::Contrast, 50}};
    a->log.clear();
    d->monitors_woke();
    run_until(now + 1s);
    EXPECT_EQ(writes_of(a), (Strings{"write(16,70)", "write(18,55)"}));

    // Another method selected: the monitor is not touched after waking.
    d->stand_down();
    a->log.clear();
    d->monitors_woke();
    run_until(now + 1s);
    EXPECT_TRUE(a->log.empty());
}

TEST_F(DdcMonitorControl, AChangeOfDisplaysIsLookedAtOnceItHasBeenQuietForTheSettleTime) {
    monitor("A", 50, 50);
    build();
    ASSERT_EQ(list.enumerations, 1);
    d->displays_changed();
    run_until(T0 + 1500ms);
    d->displays_changed();  // the system reports a change in several steps
    run_until(T0 + 3499ms);
    EXPECT_EQ(list.enumerations, 1);
    run_until(T0 + 3500ms);
    EXPECT_EQ(list.enumerations, 2);
    // The user's "Rescan DDC" looks at once.
    d->rescan();
    d->step(now);
    EXPECT_EQ(list.enumerations, 3);
}

TEST_F(DdcMonitorControl, TheReportTellsWhoEachMonitorIsAndComesOnlyWhenSomethingChanged) {
    auto a = monitor("A", 70, 55);
    StandinMonitor edid_source;
    edid_source.name = "Wide";
    edid_source.product = 0xBEEF;
    edid_source.serial = 42;
    a->identity = make_identity(parse_edid(standin_edid(edid_source)), "\\\\?\\DISPLAY#X", "A");
    build();
    ASSERT_TRUE(report);  // with what the reads after the scan found
    ASSERT_EQ(report->size(), 1u);
    const MonitorReport& r = report->at(0);
    EXPECT_EQ(r.key, "edid:TNB-BEEF-0000002A");
    EXPECT_EQ(r.name, "Wide");
    EXPECT_EQ(r.manufacturer, "TNB");
    EXPECT_EQ(r.product_code, 0xBEEF);
    EXPECT_EQ(r.serial, 42u);
    EXPECT_EQ(r.device_path, "\\\\?\\DISPLAY#X");
    EXPECT_TRUE(r.accepting);
    EXPECT_EQ(r.brightness, 70);
    EXPECT_EQ(r.contrast, 55);
    const int told = lists_told;
    pass();
    d->manual_tick(70, 55);  // nothing to write: nothing new
    d->step(now);
    pass();
    EXPECT_EQ(lists_told, told);
}

namespace {

// Each monitor of the capture area its own picture.
class PictureByMonitor final : public ColorSampler {
  public:
    Rgb sample_color(int, int) override { return pictures.at(0); }
    Rgb sample_monitor(std::size_t monitor, const ScreenRect&) override {
        return pictures.at(monitor);
    }
    std::vector<Rgb> pictures;
};

}  // namespace

TEST_F(DdcMonitorControl, EachMonitorGetsItsOwnLevelAndSittingAtTheMinimumIsWrittenOnce) {
    auto a = monitor("A", 70, 55);
    auto b = monitor("B", 70, 55);
    build();
    const auto keys = d->monitors().report();
    const std::string key_a = keys.at(0).key, key_b = keys.at(1).key;
    struct Step {
        float a, b;  // each monitor's level on the scale
        Strings writes_a, writes_b;
    };
    const Step steps[] = {
        {40, -10, {"write(16,40)"}, {"write(16,0)"}},
        {40, -50, {}, {}},  // the overlay darkens B further: nothing to write
        {40, 0, {}, {}},
        {41, 5, {"write(16,41)"}, {"write(16,5)"}},
    };
    for (const Step& s : steps) {
        Settings settings;
        settings.same_level = false;
        settings.below_minimum = true;
        settings.monitor_levels = {{key_a, 0, s.a, 55}, {key_b, 0, s.b, 55}};
        std::vector<DisplayInfo> displays(2);
        displays[0].key = key_a;
        displays[0].ddc_monitors = {keys[0]};
        displays[1].key = key_b;
        displays[1].ddc_monitors = {keys[1]};
        d->set_monitor_targets(ddc_monitor_targets(settings, displays, {}));
        a->log.clear();
        b->log.clear();
        d->manual_tick(99, 55);  // the shared level is no monitor's
        run_until(now + std::chrono::milliseconds(500));
        EXPECT_EQ(writes_of(a), s.writes_a) << s.a;
        EXPECT_EQ(writes_of(b), s.writes_b) << s.b;
    }
}

TEST_F(DdcMonitorControl, AutoFollowsEachMonitorsOwnPicture) {
    auto a = monitor("A", 50, 55);
    auto b = monitor("B", 50, 55);
    PictureByMonitor pictures;
    pictures.pictures = {BLACK, WHITE};
    CaptureArea two{1280, 800, {{0, 0, 1280, 800}, {1280, 0, 2304, 768}}};
    DdcOptions options;
    options.threads = false;
    options.clock = [this] { return now; };
    d = std::make_unique<DdcControllers>(list.enumerator(), SceneSampler{&pictures, &two},
                                         reporter(), options);
    pass();
    const auto keys = d->monitors().report();
    d->set_monitor_targets({{keys.at(0).key, 0, 0, 0}, {keys.at(1).key, 0, 0, 1}});
    d->auto_apply_now(80, 20);
    run_until(now + std::chrono::seconds(2));
    EXPECT_EQ(a->values[VcpCode::Brightness], 80);  // black: the dark-scene level
    EXPECT_EQ(b->values[VcpCode::Brightness], 20);
    EXPECT_EQ(d->auto_level(keys[0].key), 80.0f);
    EXPECT_EQ(d->auto_picture_level(1), 20.0f);
}
