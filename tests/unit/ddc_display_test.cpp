#include <gtest/gtest.h>

#include "ddc/ddc_display.h"
#include "support/ddc_fakes.h"

using Strings = std::vector<std::string>;

namespace {

std::shared_ptr<FakeMonitor> monitor(std::string name, std::uint16_t brightness = 50,
                                     std::uint16_t contrast = 50) {
    auto m = std::make_shared<FakeMonitor>();
    m->name = std::move(name);
    m->values = {{VcpCode::Brightness, brightness}, {VcpCode::Contrast, contrast}};
    return m;
}

}  // namespace

TEST(DdcDisplay, DestroyingOrMovingReleasesTheHandleExactlyOnce) {
    auto m = monitor("A");
    {
        DdcDisplay first = fake_display(m);
        DdcDisplay moved = std::move(first);
        EXPECT_TRUE(m->log.empty());
        EXPECT_FALSE(
            read_vcp(first, VcpCode::Brightness).ok());  // NOLINT: used after move on purpose
        EXPECT_TRUE(read_vcp(moved, VcpCode::Brightness).ok());
    }
    EXPECT_EQ(m->log, (Strings{"read(16)", "release"}));
}

TEST(KeepFirst, KeepsTheFirstAndReleasesTheOthersInListOrder) {
    auto journal = std::make_shared<Strings>();
    std::vector<DdcDisplay> list;
    std::vector<std::shared_ptr<FakeMonitor>> monitors;
    for (const char* name : {"A", "B", "C"}) {
        monitors.push_back(monitor(name));
        monitors.back()->journal = journal;
        list.push_back(fake_display(monitors.back()));
    }
    auto kept = keep_first(std::move(list));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->description(), "A");
    EXPECT_EQ(*journal, (Strings{"release B", "release C"}));
    EXPECT_FALSE(keep_first({}).has_value());
}

TEST(ProbeDisplay, NoDisplayGivesTheDefaults) {
    const DdcProbe p = probe_display(std::nullopt);
    EXPECT_FALSE(p.display.has_value());
    EXPECT_EQ(p.brightness, 50.0f);
    EXPECT_EQ(p.contrast, 50.0f);
    EXPECT_EQ(p.written_brightness, -1.0f);
    EXPECT_EQ(p.written_contrast, -1.0f);
}

TEST(ProbeDisplay, ReadsBrightnessThenContrastAndKeepsDefaultsForARefusedFeature) {
    struct Case {
        std::vector<VcpCode> refused;
        float b, c, wb, wc;
    };
    const std::vector<Case> cases = {
        {{}, 70, 55, 70, 55},
        {{VcpCode::Brightness}, 50, 55, -1, 55},
        {{VcpCode::Contrast}, 70, 50, 70, -1},
        {{VcpCode::Brightness, VcpCode::Contrast}, 50, 50, -1, -1},
    };
    for (const auto& c : cases) {
        auto m = monitor("A", 70, 55);
        m->refused = c.refused;
        const DdcProbe p = probe_display(fake_display(m));
        EXPECT_TRUE(p.display.has_value());
        EXPECT_EQ(p.brightness, c.b);
        EXPECT_EQ(p.contrast, c.c);
        EXPECT_EQ(p.written_brightness, c.wb);
        EXPECT_EQ(p.written_contrast, c.wc);
        EXPECT_EQ(m->reads(), (Strings{"read(16)", "read(18)"}));
        EXPECT_TRUE(m->writes().empty());
    }
}
