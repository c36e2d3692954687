// Two displays side by side (the stand-in Xinerama heads), each with its own physical monitors
// over DDC/CI (the stand-in dxva2.dll in this prefix's system32): the program's enumeration
// finds every monitor on the display it hangs on, and follows a display that goes.
#include <windows.h>

#include <gtest/gtest.h>

#include "ddc/ddc_display.h"
#include "ddc/ddc_paths.h"
#include "support/monitor_heads.h"
#include "support/standin_fixture.h"

namespace {

// The device path the system gives the monitor device of a display ("\\.\DISPLAY2"), which the
// enumeration takes as the identity of a monitor without a stored EDID.
std::string monitor_device_of(const wchar_t* display) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesW(display, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME)) return {};
    std::string path;
    for (const wchar_t* c = device.DeviceID; *c; ++c) path += static_cast<char>(*c);
    return path;
}

class TwoDisplays : public TwoHeadsTest {
  protected:
    StandinMonitorsFile file{"monitors-two-displays"};
};

}  // namespace

TEST_F(TwoDisplays, TheSystemListsTheHeadsAsDisplayMonitors) {
    const std::vector<RECT> monitors = display_monitors();
    ASSERT_EQ(monitors.size(), 2u);
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        EXPECT_TRUE(EqualRect(&monitors[i], &TWO_HEADS[i])) << "monitor " << i;
    }
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2304);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 800);
}

TEST_F(TwoDisplays, EachDisplayHasItsOwnPhysicalMonitors) {
    file.set({on_display(mc_monitor("Right", 30), 2), on_display(mc_monitor("Left", 70), 1),
              on_display(mc_monitor("Inside", 40), 1)});
    const std::string left_device = monitor_device_of(L"\\\\.\\DISPLAY1");
    const std::string right_device = monitor_device_of(L"\\\\.\\DISPLAY2");
    ASSERT_FALSE(left_device.empty());
    ASSERT_FALSE(right_device.empty());
    ASSERT_NE(left_device, right_device);

    const std::vector<DdcDisplay> displays = monitor_configuration_displays();
    // Display monitor by display monitor, in the system's order; each display's own in their
    // order there.
    ASSERT_EQ(displays.size(), 3u);
    EXPECT_EQ(displays[0].description(), "Left");
    EXPECT_EQ(displays[1].description(), "Inside");
    EXPECT_EQ(displays[2].description(), "Right");
    EXPECT_EQ(displays[0].identity().device_path, left_device);
    EXPECT_EQ(displays[2].identity().device_path, right_device);
    // The second physical monitor of a display has no monitor device of its own here.
    EXPECT_EQ(displays[1].identity().device_path, "\\\\.\\DISPLAY1\\Monitor1");
}

TEST_F(TwoDisplays, AMonitorOnADisplayThatWentIsNotListed) {
    file.set({on_display(mc_monitor("Left"), 1), on_display(mc_monitor("Right"), 2)});
    ASSERT_TRUE(set_heads({TWO_HEADS[0]}));
    ASSERT_EQ(display_monitors().size(), 1u);

    const std::vector<DdcDisplay> displays = monitor_configuration_displays();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0].description(), "Left");

    ASSERT_TRUE(set_heads(TWO_HEADS));
    EXPECT_EQ(monitor_configuration_displays().size(), 2u);
}
