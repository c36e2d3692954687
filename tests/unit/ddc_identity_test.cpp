#include <gtest/gtest.h>

#include "ddc/ddc_display.h"
#include "ddc/monitor_identity.h"
#include "support/ddc_fakes.h"

using Strings = std::vector<std::string>;

namespace {

EdidInfo edid_of(const std::string& name, std::uint16_t product, std::uint32_t serial) {
    StandinMonitor m;
    m.name = name;
    m.product = product;
    m.serial = serial;
    return parse_edid(standin_edid(m));
}

// A monitor named `name` whose display carries an identity from this EDID.
std::shared_ptr<FakeMonitor> with_edid(const std::string& name, const EdidInfo& edid,
                                       const std::shared_ptr<Strings>& journal) {
    auto m = std::make_shared<FakeMonitor>();
    m->name = name;
    m->journal = journal;
    m->identity = make_identity(edid, "path-of-" + name, name);
    return m;
}

std::shared_ptr<FakeMonitor> without_edid(const std::string& name,
                                          const std::shared_ptr<Strings>& journal) {
    return with_edid(name, EdidInfo{}, journal);
}

Strings listed(const std::vector<DdcDisplay>& displays) {
    Strings out;
    for (const auto& d : displays) out.push_back(d.description() + " " + d.identity().key);
    return out;
}

}  // namespace

TEST(Edid, GivesManufacturerProductSerialAndName) {
    const EdidInfo info = edid_of("Beta", 0xA0B1, 0x0001E240);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.manufacturer, "TNB");
    EXPECT_EQ(info.product_code, 0xA0B1);
    EXPECT_EQ(info.serial, 0x0001E240u);
    EXPECT_EQ(info.name, "Beta");
    EXPECT_EQ(info.serial_text, "");

    // A serial number descriptor (tag 0xFF) in the second descriptor slot.
    StandinMonitor m;
    m.name = "Beta";
    auto bytes = standin_edid(m);
    const std::uint8_t serial_text[18] = {0,   0,    0,   0xFF, 0,   'C', 'N', '0', '4',
                                          '2', 0x0A, ' ', ' ',  ' ', ' ', ' ', ' ', ' '};
    std::copy(std::begin(serial_text), std::end(serial_text), bytes.begin() + 72);
    std::uint8_t sum = 0;
    for (int i = 0; i < 127; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    bytes[127] = static_cast<std::uint8_t>(0x100 - sum);
    EXPECT_EQ(parse_edid(bytes).serial_text, "CN042");

    bytes[127] ^= 1;  // checksum broken
    EXPECT_FALSE(parse_edid(bytes).valid);
}

TEST(MonitorIdentity, KeysComeFromTheEdidElseFromTheDevicePathAndKeepInASettingsLine) {
    struct Case {
        EdidInfo edid;
        std::string path;
        std::string key;
        std::string name;
    };
    EdidInfo with_text = edid_of("Beta", 0x1234, 0);
    with_text.serial_text = "CN,42;=|x";
    const std::vector<Case> cases = {
        {edid_of("Beta", 0xA0B1, 0x0001E240), "p", "edid:TNB-A0B1-0001E240", "Beta"},
        {edid_of("", 0x1234, 7), "p", "edid:TNB-1234-00000007", "TNB 0x1234"},
        {with_text, "p", "edid:TNB-1234-00000000-CN_42___x", "Beta"},
        {EdidInfo{}, "\\\\?\\DISPLAY#DEL40F4#5&1&0&UID1#{e6f07b5f}",
         "path:\\\\?\\DISPLAY#DEL40F4#5&1&0&UID1#{e6f07b5f}", "Generic PnP Monitor"},
        {EdidInfo{}, "a,b\xC3\xA9", "path:a_b__", "Generic PnP Monitor"},
    };
    for (const auto& c : cases) {
        const MonitorIdentity id = make_identity(c.edid, c.path, "Generic PnP Monitor");
        EXPECT_EQ(id.key, c.key);
        EXPECT_EQ(id.name, c.name) << c.key;
        EXPECT_EQ(id.device_path, c.path);
        EXPECT_EQ(id.from_edid, c.edid.valid);
    }
}

TEST(MonitorIdentity, TheDeviceInstanceOfAMonitorInterface) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\\\\?\\DISPLAY#DEL40F4#5&1a2b&0&UID1#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}",
         "DISPLAY\\DEL40F4\\5&1a2b&0&UID1"},
        {"\\\\?\\DISPLAY#Default_Monitor#0000&0000#{E6F07B5F-EE97-4A90-B076-33F57BF4EAA7}",
         "DISPLAY\\Default_Monitor\\0000&0000"},
        {"\\\\.\\DISPLAY1\\Monitor1", ""},
        {"\\\\?\\#{e6f07b5f}", ""},
        {"", ""},
    };
    for (const auto& [path, instance] : cases)
        EXPECT_EQ(device_instance_of(path), instance) << path;
}

TEST(MergePaths, AMonitorReachedBothWaysIsCountedOnceAndTheSecondHandleReleasedAtOnce) {
    auto journal = std::make_shared<Strings>();
    const EdidInfo x = edid_of("X", 0x1111, 1);
    const EdidInfo y = edid_of("Y", 0x2222, 2);
    std::vector<DdcDisplay> system;
    system.push_back(fake_display(with_edid("mcX", x, journal)));
    system.push_back(fake_display(without_edid("mcPlain", journal)));
    std::vector<DdcDisplay> vendor;
    vendor.push_back(fake_display(with_edid("nvY", y, journal), DdcBackend::Nvapi));
    vendor.push_back(fake_display(with_edid("nvX", x, journal), DdcBackend::Nvapi));
    vendor.push_back(fake_display(without_edid("nvPlain", journal), DdcBackend::Nvapi));

    const auto merged = merge_paths(std::move(system), std::move(vendor));
    EXPECT_EQ(listed(merged),
              (Strings{"mcX edid:TNB-1111-00000001", "mcPlain path:path-of-mcPlain",
                       "nvY edid:TNB-2222-00000002", "nvPlain path:path-of-nvPlain"}));
    EXPECT_EQ(*journal, (Strings{"release nvX"}));
    EXPECT_EQ(merged[0].backend(), DdcBackend::MonitorConfiguration);
}

TEST(MergePaths, TwinsAreMatchedOneToOneAndToldApart) {
    // Two monitors of one model without serial numbers, both reached both ways, and a third
    // reached only through NVAPI.
    auto journal = std::make_shared<Strings>();
    const EdidInfo twin = edid_of("Twin", 0x3333, 0);
    std::vector<DdcDisplay> system;
    system.push_back(fake_display(with_edid("mc1", twin, journal)));
    system.push_back(fake_display(with_edid("mc2", twin, journal)));
    std::vector<DdcDisplay> vendor;
    for (const char* name : {"nv1", "nv2", "nv3"}) {
        vendor.push_back(fake_display(with_edid(name, twin, journal), DdcBackend::Nvapi));
    }
    const auto merged = merge_paths(std::move(system), std::move(vendor));
    EXPECT_EQ(listed(merged), (Strings{"mc1 edid:TNB-3333-00000000", "mc2 edid:TNB-3333-00000000#2",
                                       "nv3 edid:TNB-3333-00000000#3"}));
    EXPECT_EQ(*journal, (Strings{"release nv1", "release nv2"}));
}

TEST(MergePaths, MonitorsKnownOnlyByPathAreNeverTakenForOneAnother) {
    auto journal = std::make_shared<Strings>();
    std::vector<DdcDisplay> system;
    system.push_back(fake_display(without_edid("same", journal)));
    std::vector<DdcDisplay> vendor;
    vendor.push_back(fake_display(without_edid("same", journal), DdcBackend::Nvapi));
    const auto merged = merge_paths(std::move(system), std::move(vendor));
    EXPECT_EQ(listed(merged), (Strings{"same path:path-of-same", "same path:path-of-same#2"}));
    EXPECT_TRUE(journal->empty());
}
