#include <gtest/gtest.h>

#include "ddc/monitor_identity.h"
#include "model/display_info.h"

namespace {

MonitorReport ddc(const std::string& name, const std::string& path, std::string manufacturer = "",
                  std::uint16_t product = 0, std::uint32_t serial = 0) {
    MonitorReport m;
    m.key = "k:" + name;
    m.name = name;
    m.device_path = path;
    m.manufacturer = std::move(manufacturer);
    m.product_code = product;
    m.serial = serial;
    return m;
}

SystemMonitorDevice device(const std::string& path, const std::string& name,
                           const std::string& edid_name = "") {
    SystemMonitorDevice d;
    d.interface_path = path;
    d.name = name;
    d.edid_name = edid_name;
    return d;
}

std::vector<std::string> names(const std::vector<DisplayInfo>& list) {
    std::vector<std::string> out;
    for (const auto& d : list) {
        std::string line = std::to_string(d.number) + " " + d.name + " [";
        for (const auto& m : d.ddc_monitors) line += m.name + ";";
        out.push_back(line + "]");
    }
    return out;
}

}  // namespace

TEST(DisplayList, EachDisplayIsNamedAsAPersonKnowsItAndGetsItsOwnDdcMonitors) {
    const std::string dell = R"(\\?\DISPLAY#DEL4321#5&1a&0&UID1#{e6f07b5f})";
    const std::string lg = R"(\\?\DISPLAY#GSM5B7F#5&1a&0&UID2#{e6f07b5f})";
    SystemDisplay one{
        R"(\\.\DISPLAY1)", true, {device(dell, "Generic PnP Monitor", "DELL U2720Q")}, {}};
    SystemDisplay two{
        R"(\\.\DISPLAY2)", false, {device(lg, "Generic PnP Monitor", "LG HDR 4K")}, {}};
    SystemDisplay three{R"(\\.\DISPLAY3)", false, {device("", "Generic Non-PnP Monitor")}, {}};
    SystemDisplay four{R"(\\.\DISPLAY4)", false, {}, {}};
    struct Case {
        const char* what;
        std::vector<SystemDisplay> displays;
        std::vector<MonitorReport> monitors;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no DDC/CI: the EDID name, the system's name, else the number",
         {one, two, three, four},
         {},
         {"1 DELL U2720Q []", "2 LG HDR 4K []", "3 Generic Non-PnP Monitor []", "4 Display 4 []"}},
        {"matched by the device path, whatever the order and the case",
         {one, two},
         {ddc("LG-EDID", lg), ddc("Dell-EDID", "\\\\?\\display#del4321#5&1a&0&uid1#{E6F07B5F}")},
         {"1 Dell-EDID [Dell-EDID;]", "2 LG-EDID [LG-EDID;]"}},
        {"a place named after the display itself",
         {one, two},
         {ddc("Second", R"(\\.\DISPLAY2\Monitor0)")},
         {"1 DELL U2720Q []", "2 Second [Second;]"}},
        {"DISPLAY1 is not DISPLAY10",
         {one, two},
         {ddc("Tenth", R"(\\.\DISPLAY10\Monitor0)")},
         {"1 DELL U2720Q []", "2 LG HDR 4K []"}},
        {"a cloned output holds both, named together",
         {one},
         {ddc("Alpha", R"(\\.\DISPLAY1\Monitor0)"), ddc("Beta", R"(\\.\DISPLAY1\Monitor1)")},
         {"1 Alpha + Beta [Alpha;Beta;]"}},
        {"reached by another path: matched by the EDID the system keeps",
         {one,
          [&] {
              SystemDisplay d = two;
              d.monitors[0].manufacturer = "GSM";
              d.monitors[0].product_code = 0x5B7F;
              d.monitors[0].serial = 7;
              return d;
          }()},
         {ddc("Nv", R"(NVAPI\GPU0\Output00000100)", "GSM", 0x5B7F, 7),
          ddc("Other", R"(NVAPI\GPU0\Output00000200)", "GSM", 0x5B7F, 8)},
         {"1 DELL U2720Q []", "2 Nv [Nv;]"}},
        {"one display takes whatever matches nothing",
         {one},
         {ddc("Nv", R"(NVAPI\GPU0\Output00000100)")},
         {"1 Nv [Nv;]"}},
        {"no display", {}, {ddc("Nv", "x")}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(list_displays(c.displays, c.monitors)), c.expected) << c.what;
    }
}

TEST(DisplayList, AMonitorIsFoundByNumberOrByName) {
    std::vector<DisplayInfo> list(3);
    list[0] = {1, "DELL U2720Q", {}, {}, {}};
    list[1] = {2, "Alpha + Beta", {ddc("Alpha", ""), ddc("Beta", "")}, {}, {}};
    list[2] = {3, "2", {}, {}, {}};  // a name that looks like a number is reached by its number
    struct Case {
        const char* choice;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"1", 0},
        {"2", 1},
        {"3", 2},
        {"4", std::nullopt},
        {"0", std::nullopt},
        {"01", 0},
        {"99999999", std::nullopt},
        {"dell u2720q", 0},
        {"Alpha + Beta", 1},
        {"beta", 1},
        {"Dell", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(find_display(list, c.choice), c.expected) << c.choice;
}

TEST(DisplayList, AMonitorWithoutDdcIsRememberedByTheKeyItWouldHaveOverDdc) {
    // The same monitor, known from the EDID the system keeps or from its DDC/CI answer, must
    // give one key: a monitor that starts answering later keeps its levels.
    struct Case {
        const char* manufacturer;
        std::uint16_t product;
        std::uint32_t serial;
        const char* serial_text;
    };
    const Case cases[] = {
        {"DEL", 0xA0B1, 123456, ""},
        {"GSM", 0x5B7F, 0, "SN 42"},
        {"AUO", 0, 0xFFFFFFFF, ""},
        {"BNQ", 0x1234, 7, "a,b;c=d|e\xC3\xA9"},  // what a settings line splits at, and UTF-8
    };
    for (const Case& c : cases) {
        EdidInfo edid;
        edid.valid = true;
        edid.manufacturer = c.manufacturer;
        edid.product_code = c.product;
        edid.serial = c.serial;
        edid.serial_text = c.serial_text;
        const MonitorIdentity ddc_identity = make_identity(edid, "x", "y");
        EXPECT_EQ(edid_key(c.manufacturer, c.product, c.serial, c.serial_text), ddc_identity.key)
            << c.manufacturer;

        SystemMonitorDevice stored = device(R"(\\?\DISPLAY#X#1#{g})", "Generic PnP Monitor");
        stored.manufacturer = c.manufacturer;
        stored.product_code = c.product;
        stored.serial = c.serial;
        stored.serial_text = c.serial_text;
        const auto list = list_displays({{R"(\\.\DISPLAY1)", true, {stored}, {}}}, {});
        EXPECT_EQ(list.at(0).key, ddc_identity.key) << c.manufacturer;
    }
    EXPECT_EQ(path_key("\\\\?\\DISPLAY#X,1"), make_identity({}, "\\\\?\\DISPLAY#X,1", "").key);
}

TEST(DisplayList, EachDisplayIsRememberedByItsBestIdentity) {
    SystemMonitorDevice with_edid = device(R"(\\?\DISPLAY#DEL1#1#{g})", "Generic PnP Monitor");
    with_edid.manufacturer = "DEL";
    with_edid.product_code = 1;
    with_edid.serial = 2;
    const SystemMonitorDevice no_edid = device(R"(\\?\DISPLAY#ABC#2#{g})", "Generic PnP Monitor");
    MonitorReport answering = ddc("Alpha", R"(\\.\DISPLAY1\Monitor0)");
    answering.key = "edid:DEL-0001-00000002#2";  // a twin: DDC/CI's own key wins
    struct Case {
        const char* what;
        SystemDisplay display;
        std::vector<MonitorReport> monitors;
        std::string expected;
    };
    const Case cases[] = {
        {"a DDC/CI monitor answers",
         {R"(\\.\DISPLAY1)", true, {with_edid}, {}},
         {answering},
         "edid:DEL-0001-00000002#2"},
        {"the stored EDID",
         {R"(\\.\DISPLAY1)", true, {no_edid, with_edid}, {}},
         {},
         "edid:DEL-0001-00000002"},
        {"the device path",
         {R"(\\.\DISPLAY1)", true, {no_edid}, {}},
         {},
         R"(path:\\?\DISPLAY#ABC#2#{g})"},
        {"only the display's name",
         {R"(\\.\DISPLAY1)", true, {}, {}},
         {},
         R"(display:\\.\DISPLAY1)"},
    };
    for (const Case& c : cases) {
        const auto list = list_displays({c.display}, c.monitors);
        EXPECT_EQ(list.at(0).key, c.expected) << c.what;
    }
}
