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
