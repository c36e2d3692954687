// One dimming window per monitor: what each window is told as the level and the monitors
// change, through recording fake windows.
#include <gtest/gtest.h>

#include "engine/monitor_overlays.h"
#include "support/engine_fakes.h"

namespace {

std::string text(const ScreenRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Each window is named after the order it was made in ("w1", "w2", ...) and logs what it is told,
// including when it goes.
class FakeMonitorWindow final : public MonitorSurface {
  public:
    FakeMonitorWindow(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~FakeMonitorWindow() override { log_.add(name_ + ".destroy"); }
    void show_with_alpha(std::uint8_t alpha) override {
        log_.add(name_ + ".show(" + std::to_string(alpha) + ")");
    }
    void hide() override { log_.add(name_ + ".hide"); }
    void cover(const ScreenRect& monitor) override {
        log_.add(name_ + ".cover(" + text(monitor) + ")");
    }

  private:
    CallLog& log_;
    std::string name_;
};

struct Fixture {
    CallLog log;
    int made = 0;
    MonitorOverlays set{[this](const ScreenRect& monitor) -> std::unique_ptr<MonitorSurface> {
                            const std::string name = std::string("w") + std::to_string(++made);
                            log.add(name + ".make(" + text(monitor) + ")");
                            return std::make_unique<FakeMonitorWindow>(log, name);
                        },
                        {LEFT, RIGHT}};

    static constexpr ScreenRect LEFT{0, 0, 1280, 800};
    static constexpr ScreenRect RIGHT{1280, 0, 2304, 768};
    static constexpr ScreenRect ABOVE{0, -1080, 1920, 0};
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(MonitorOverlays, EachMonitorHasAHiddenWindowOverExactlyItself) {
    Fixture f;
    EXPECT_EQ(f.log.calls, (Calls{"w1.make(0,0,1280,800)", "w2.make(1280,0,2304,768)"}));
    ASSERT_EQ(f.set.count(), 2u);
    EXPECT_EQ(f.set.monitors(), (std::vector<ScreenRect>{Fixture::LEFT, Fixture::RIGHT}));
    EXPECT_FALSE(f.set.shown(0));
    EXPECT_FALSE(f.set.shown(1));
}

TEST(MonitorOverlays, OneLevelForAllOrOneMonitorAlone) {
    Fixture f;
    f.log.clear();
    f.set.show_with_alpha(76);
    f.set.show_monitor_with_alpha(1, 150);
    f.set.hide_monitor(0);
    f.set.show_monitor_with_alpha(2, 10);  // no third monitor: nothing happens
    f.set.hide_monitor(7);
    EXPECT_EQ(f.log.calls, (Calls{"w1.show(76)", "w2.show(76)", "w2.show(150)", "w1.hide"}));
    EXPECT_FALSE(f.set.shown(0));
    EXPECT_EQ(f.set.shown(1), 150);

    f.log.clear();
    f.set.hide();
    EXPECT_EQ(f.log.calls, (Calls{"w1.hide", "w2.hide"}));
}

TEST(MonitorOverlays, FollowsTheMonitors) {
    struct Case {
        const char* what;
        bool dimmed;  // every monitor at 76 before the change
        std::vector<ScreenRect> monitors;
        Calls calls;
    };
    const Case cases[] = {
        {"nothing changed", true, {Fixture::LEFT, Fixture::RIGHT}, {}},
        {"the second went", true, {Fixture::LEFT}, {"w2.destroy"}},
        {"the second moved above",
         true,
         {Fixture::LEFT, Fixture::ABOVE},
         {"w2.cover(0,-1080,1920,0)"}},
        {"a third came while dimmed",
         true,
         {Fixture::LEFT, Fixture::RIGHT, Fixture::ABOVE},
         {"w3.make(0,-1080,1920,0)", "w3.show(76)"}},
        {"a third came while not dimmed",
         false,
         {Fixture::LEFT, Fixture::RIGHT, Fixture::ABOVE},
         {"w3.make(0,-1080,1920,0)"}},
        {"the first went: the primary is now the right one",
         true,
         {Fixture::RIGHT},
         {"w1.cover(1280,0,2304,768)", "w2.destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        if (c.dimmed) f.set.show_with_alpha(76);
        f.log.clear();
        f.set.follow(c.monitors);
        EXPECT_EQ(f.log.calls, c.calls);
        EXPECT_EQ(f.set.monitors(), c.monitors);
        EXPECT_EQ(f.set.count(), c.monitors.size());
        for (std::size_t i = 0; i < c.monitors.size(); ++i) {
            EXPECT_EQ(f.set.shown(i).has_value(), c.dimmed) << "monitor " << i;
        }
    }
}

TEST(MonitorOverlays, AMonitorThatComesAfterPerMonitorLevelsStaysHiddenUntilToldItsOwn) {
    Fixture f;
    f.set.show_monitor_with_alpha(0, 40);
    f.set.show_monitor_with_alpha(1, 90);
    f.log.clear();
    f.set.follow({Fixture::LEFT, Fixture::RIGHT, Fixture::ABOVE});
    EXPECT_EQ(f.log.calls, (Calls{"w3.make(0,-1080,1920,0)"}));
    EXPECT_FALSE(f.set.shown(2));
}

TEST(MonitorOverlays, TheSetShowsAndHidesEveryMonitorAtOnce) {
    Fixture f;
    f.log.clear();
    f.set.show_with_alpha(100);
    f.set.hide();
    EXPECT_EQ(f.log.calls, (Calls{"w1.show(100)", "w2.show(100)", "w1.hide", "w2.hide"}));
}
