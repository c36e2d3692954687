#include <gtest/gtest.h>

#include "engine/ddc_control.h"
#include "support/ddc_fakes.h"
#include "support/engine_fakes.h"

using Strings = std::vector<std::string>;

namespace {

std::shared_ptr<FakeMonitor> monitor(std::uint16_t brightness, std::uint16_t contrast,
                                     std::string name = "A") {
    auto m = std::make_shared<FakeMonitor>();
    m->name = std::move(name);
    m->values = {{VcpCode::Brightness, brightness}, {VcpCode::Contrast, contrast}};
    return m;
}

ManualDdcController manual_over(const std::shared_ptr<FakeMonitor>& m) {
    ManualDdcController c(probe_display(fake_display(m)));
    m->log.clear();
    return c;
}

// The automatic controller over a monitor, sampling a fake picture.
struct AutoFixture {
    CallLog calls;
    FakeSampler sampler{calls};
    CaptureArea area{1920, 1080};
    std::shared_ptr<FakeMonitor> m;
    AutoDdcController controller;

    explicit AutoFixture(std::shared_ptr<FakeMonitor> monitor)
        : m(monitor), controller(fake_display(monitor), SceneSampler{&sampler, &area}) {}
};

constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb GREY_100{100, 100, 100};
constexpr Rgb GREY_128{128, 128, 128};
constexpr Rgb WHITE{255, 255, 255};

}  // namespace

TEST(ManualDdc, TickWritesOnceAWholeStepIsCrossed) {
    auto m = monitor(55, 50);
    ManualDdcController c = manual_over(m);
    c.tick(55.4f, 50);
    EXPECT_TRUE(m->log.empty());
    c.tick(55.6f, 50);
    EXPECT_EQ(m->log, (Strings{"write(16,56)"}));
    c.tick(56.4f, 50);
    c.tick(55.6f, 50.4f);
    EXPECT_EQ(m->log, (Strings{"write(16,56)"}));
    EXPECT_EQ(c.state().brightness, 55.6f);
    EXPECT_EQ(c.state().contrast, 50.4f);
    c.tick(55.6f, 60);
    EXPECT_EQ(m->log, (Strings{"write(16,56)", "write(18,60)"}));
}

TEST(ManualDdc, ApplyNowWithTheMonitorAlreadyAtTheTargetsWritesNothing) {
    auto m = monitor(20, 20);
    ManualDdcController c = manual_over(m);
    // Changed on the monitor's own buttons since the probe.
    m->values = {{VcpCode::Brightness, 70}, {VcpCode::Contrast, 55}};
    c.apply_now(70.3f, 54.6f);
    EXPECT_EQ(m->log, (Strings{"read(16)", "read(18)"}));
    EXPECT_EQ(c.state().written_brightness, 70.0f);
    EXPECT_EQ(c.state().written_contrast, 55.0f);
}

TEST(ManualDdc, ApplyNowReadsBackAndWritesOnlyWhatDiffers) {
    auto m = monitor(70, 55);
    ManualDdcController c = manual_over(m);
    m->values[VcpCode::Brightness] = 30;  // changed on the monitor itself
    c.apply_now(70, 55);
    EXPECT_EQ(m->log, (Strings{"read(16)", "read(18)", "write(16,70)"}));
}

TEST(ManualDdc, AFailedWriteIsNotRepeatedForTheSameTarget) {
    auto m = monitor(50, 50);
    ManualDdcController c = manual_over(m);
    m->failing = true;
    c.tick(60, 50);
    c.tick(60, 50);
    c.tick(60.4f, 50);
    EXPECT_EQ(m->writes(), (Strings{"write(16,60)"}));
    EXPECT_EQ(c.state().written_brightness, 60.0f);
    c.tick(61, 50);
    EXPECT_EQ(m->writes(), (Strings{"write(16,60)", "write(16,61)"}));
}

TEST(ManualDdc, AFailedReadKeepsTheKnownValue) {
    auto m = monitor(40, 45);
    ManualDdcController c = manual_over(m);
    m->refused = {VcpCode::Brightness};
    c.apply_now(40, 45);
    EXPECT_EQ(c.state().written_brightness, 40.0f);
    EXPECT_TRUE(m->writes().empty());
}

TEST(ManualDdc, WithoutADisplayOnlyTheTargetsChange) {
    ManualDdcController c{DdcProbe{}};
    c.apply_now(70, 30);
    c.tick(71, 31);
    EXPECT_EQ(c.state().brightness, 71.0f);
    EXPECT_EQ(c.state().contrast, 31.0f);
    EXPECT_EQ(c.state().written_brightness, -1.0f);
    EXPECT_EQ(c.state().written_contrast, -1.0f);
}

TEST(ManualDdc, OutOfRangeTargetsAreSaturatedOnTheWire) {
    auto m = monitor(50, 50);
    ManualDdcController c = manual_over(m);
    c.tick(-3, 70000);
    EXPECT_EQ(m->writes(), (Strings{"write(16,0)", "write(18,65535)"}));
}

TEST(AutoDdc, LevelsFollowThePicture) {
    AutoFixture f(monitor(50, 50));
    struct Case {
        Rgb picture;
        const char* write;
    };
    // Dark-scene level 80, bright-scene level 20.
    const std::vector<Case> cases = {
        {BLACK, "write(16,80)"}, {GREY_100, "write(16,72)"}, {GREY_128, "write(16,50)"},
        {WHITE, "write(16,20)"}, {BLACK, "write(16,80)"},
    };
    for (const auto& c : cases) {
        f.m->log.clear();
        f.sampler.colour = c.picture;
        f.controller.tick(80, 20);
        EXPECT_EQ(f.m->log, (Strings{c.write})) << int(c.picture.red);
    }
    EXPECT_EQ(f.calls.calls.back(), "sample(1920x1080)");
}

TEST(AutoDdc, APictureThatKeepsTheRoundedLevelWritesNothing) {
    AutoFixture f(monitor(50, 50));
    f.sampler.colour = GREY_128;
    f.controller.tick(80, 20);
    f.m->log.clear();
    f.sampler.colour = Rgb{128, 128, 129};
    f.controller.tick(80, 20);
    f.controller.tick(80, 20);
    EXPECT_TRUE(f.m->log.empty());
    EXPECT_EQ(f.controller.written_level(), 50);
}

TEST(AutoDdc, ApplyNowReadsFirstSoAMonitorAlreadyThereIsNotWritten) {
    AutoFixture f(monitor(80, 50));
    EXPECT_EQ(f.controller.written_level(), AutoDdcController::NOTHING_WRITTEN);
    f.sampler.colour = BLACK;
    f.controller.apply_now(80, 20);
    EXPECT_EQ(f.m->log, (Strings{"read(16)"}));
    EXPECT_EQ(f.controller.written_level(), 80);
    EXPECT_EQ(f.controller.level(), 80.0f);
}

TEST(AutoDdc, TickDoesNotReadBackAndAFailedWriteIsNotRepeated) {
    AutoFixture f(monitor(80, 50));
    f.m->failing = true;
    f.sampler.colour = WHITE;
    f.controller.tick(80, 20);
    f.controller.tick(80, 20);
    EXPECT_EQ(f.m->log, (Strings{"write(16,20)"}));
}

TEST(AutoDdc, WithoutADisplayTheLevelIsStillComputed) {
    CallLog calls;
    FakeSampler sampler(calls);
    sampler.colour = WHITE;
    const CaptureArea area{800, 600};
    AutoDdcController c(std::nullopt, SceneSampler{&sampler, &area});
    c.apply_now(80, 20);
    EXPECT_EQ(c.level(), 20.0f);
    EXPECT_EQ(c.written_level(), AutoDdcController::NOTHING_WRITTEN);
    EXPECT_EQ(calls.calls, (Strings{"sample(800x600)"}));
}

// Both controllers as the engine holds them, over a list of monitors that can change.
class DdcControllersTest : public ::testing::Test {
protected:
    DdcControllersTest() { list.present = {first}; }
    std::unique_ptr<DdcControllers> build() {
        return std::make_unique<DdcControllers>(
            list.enumerator(), SceneSampler{&sampler, &area},
            [this](const EngineReport& r) { reports.push_back(r); });
    }

    std::shared_ptr<FakeMonitor> first = monitor(70, 55);
    FakeDisplayList list;
    CaptureArea area{640, 480};
    CallLog calls;
    FakeSampler sampler{calls};
    std::vector<EngineReport> reports;  // what the window would hear
};

TEST_F(DdcControllersTest, EachControllerHoldsItsOwnHandleFromItsOwnEnumeration) {
    auto d = build();
    // The window learns of the monitor and its levels from this first look.
    EXPECT_EQ(reports, (std::vector<EngineReport>{DdcAvailabilityFound{true, DdcLevels{70, 55}}}));
    EXPECT_EQ(d->levels_found(), (DdcLevels{70, 55}));
    EXPECT_EQ(list.enumerations, 2);
    EXPECT_EQ(first->log, (Strings{"read(16)", "read(18)"}));  // only the manual probe reads
    EXPECT_EQ(d->manual().state().brightness, 70.0f);
    EXPECT_EQ(d->manual().state().written_contrast, 55.0f);
    EXPECT_TRUE(d->automatic().has_display());
    EXPECT_EQ(d->automatic().level(), 50.0f);
    EXPECT_EQ(d->automatic().written_level(), 999);
    d.reset();
    EXPECT_EQ(first->log, (Strings{"read(16)", "read(18)", "release", "release"}));
}

TEST_F(DdcControllersTest, NoMonitorAtStartUpIsReportedWithoutLevels) {
    list.present.clear();
    auto d = build();
    EXPECT_EQ(reports, (std::vector<EngineReport>{DdcAvailabilityFound{false, std::nullopt}}));
    EXPECT_EQ(d->levels_found(), std::nullopt);
}

TEST_F(DdcControllersTest, RescanWithNoDisplayKeepsEveryValueAndReportsNoMonitor) {
    auto d = build();
    reports.clear();
    d->manual_tick(60, 40);
    sampler.colour = WHITE;
    d->auto_tick(80, 20);
    list.present.clear();
    first->log.clear();

    d->rescan();
    EXPECT_EQ(reports, (std::vector<EngineReport>{DdcAvailabilityFound{false, std::nullopt}}));
    EXPECT_EQ(first->log, (Strings{"release", "release"}));
    const DdcProbe& s = d->manual().state();
    EXPECT_FALSE(s.display.has_value());
    EXPECT_EQ(s.brightness, 60.0f);
    EXPECT_EQ(s.contrast, 40.0f);
    EXPECT_EQ(s.written_brightness, 60.0f);
    EXPECT_EQ(s.written_contrast, 40.0f);
    EXPECT_FALSE(d->automatic().has_display());
    EXPECT_EQ(d->automatic().level(), 20.0f);
    EXPECT_EQ(d->automatic().written_level(), 20);

    // Ticks without a display write nothing anywhere.
    d->manual_tick(10, 10);
    d->auto_tick(10, 10);
    EXPECT_EQ(first->log, (Strings{"release", "release"}));
}

TEST_F(DdcControllersTest, RescanFindingAMonitorAgainTakesItsLevelsAsWritten) {
    auto d = build();
    reports.clear();
    list.present.clear();
    d->rescan();
    auto again = monitor(30, 55, "B");
    list.present = {again};
    d->rescan();
    EXPECT_EQ(reports,
              (std::vector<EngineReport>{DdcAvailabilityFound{false, std::nullopt}, DdcAvailabilityFound{true, std::nullopt}}));
    EXPECT_EQ(d->manual().state().brightness, 30.0f);
    EXPECT_EQ(d->manual().state().written_brightness, 30.0f);
    EXPECT_EQ(d->manual().state().written_contrast, 55.0f);
    EXPECT_TRUE(d->automatic().has_display());
    again->log.clear();
    // The slider still says 70 and 55: only brightness differs from the monitor.
    d->manual_tick(70, 55);
    EXPECT_EQ(again->log, (Strings{"write(16,70)"}));
}

TEST_F(DdcControllersTest, RescanEnumeratesBeforeReleasingAndKeepsOnlyTheFirst) {
    auto second = monitor(10, 10, "B");
    list.present = {first, second};
    auto journal = std::make_shared<Strings>();
    first->journal = second->journal = list.journal = journal;
    auto d = build();
    EXPECT_EQ(*journal, (Strings{"enumerate", "release B", "enumerate", "release B"}));
    journal->clear();
    reports.clear();
    d->rescan();
    EXPECT_EQ(*journal, (Strings{"enumerate", "release A", "release B",     // manual
                                 "enumerate", "release A", "release B"}));  // automatic
    EXPECT_EQ(reports, (std::vector<EngineReport>{DdcAvailabilityFound{true, std::nullopt}}));
}

TEST_F(DdcControllersTest, ARefusedReadOnRescanKeepsTheValueHeldBefore) {
    auto d = build();
    first->refused = {VcpCode::Brightness};
    first->values[VcpCode::Contrast] = 33;
    d->rescan();
    EXPECT_EQ(d->manual().state().brightness, 70.0f);
    EXPECT_EQ(d->manual().state().written_brightness, 70.0f);
    EXPECT_EQ(d->manual().state().contrast, 33.0f);
}
