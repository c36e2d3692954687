// The DDC/CI display access against our stand-in dxva2.dll and nvapi64.dll, which this test's
// prefix has in its system32 (see support/ddc_standins.cmake).
#include <windows.h>

#include <gtest/gtest.h>

#include <array>

#include "ddc/ddc_display.h"
#include "ddc/monitor_identity.h"
#include "support/standin_fixture.h"
#include "support/stored_edid.h"

using Strings = std::vector<std::string>;

namespace {

class DdcStandins : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the prefix of the DDC/CI tests has our nvapi64.dll; elsewhere every test here
        // would see no monitor and prove nothing.
        const HMODULE nvapi = LoadLibraryExW(L"nvapi64.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        ASSERT_NE(nvapi, nullptr) << "run in the prefix with the stand-in monitors";
        FreeLibrary(nvapi);
    }

    StandinMonitorsFile file{"monitors"};
};

Strings listing(const std::vector<DdcDisplay>& displays) {
    Strings out;
    for (const auto& d : displays) {
        out.push_back(std::string(d.backend() == DdcBackend::Nvapi ? "nvapi " : "mc ") +
                      d.description());
    }
    return out;
}

Strings events_text(const std::vector<StandinEvent>& events) {
    Strings out;
    for (const auto& e : events) {
        std::string line = e.event + " " + e.monitor;
        for (const auto& d : e.details) line += " " + d;
        out.push_back(line);
    }
    return out;
}

StandinMonitor refusing_brightness(StandinMonitor m) {
    m.refused = {0x10};
    return m;
}

}  // namespace

TEST_F(DdcStandins, NoMonitorOnEitherPath) {
    EXPECT_TRUE(enumerate_displays().empty());
}

TEST_F(DdcStandins, MonitorConfigurationEntriesComeFirstThenNvapiGpuByGpu) {
    file.set({nv_monitor("Gamma", 50, 50, 1), mc_monitor("Alpha"), nv_monitor("Delta"),
              mc_monitor("Beta"), nv_monitor("Epsilon")});
    const auto displays = enumerate_displays();
    EXPECT_EQ(listing(displays), (Strings{"mc Alpha", "mc Beta", "nvapi TNB Delta",
                                          "nvapi TNB Epsilon", "nvapi TNB Gamma"}));
    // Enumeration sends no VCP request: the log holds only EDID reads.
    for (const auto& e : file.events()) {
        EXPECT_TRUE(e.event == "i2c-read" && e.details.at(0) == "a0") << e.event;
    }
}

TEST_F(DdcStandins, AFailedPathLeavesTheOtherPathsEntries) {
    const std::vector<StandinMonitor> both = {mc_monitor("Alpha"), mc_monitor("Beta"),
                                              nv_monitor("Gamma")};
    file.set(both, {"mc"});
    EXPECT_EQ(listing(enumerate_displays()), (Strings{"nvapi TNB Gamma"}));
    file.set(both, {"nv"});
    EXPECT_EQ(listing(enumerate_displays()), (Strings{"mc Alpha", "mc Beta"}));
    file.set(both, {"mc", "nv"});
    EXPECT_TRUE(enumerate_displays().empty());
}

TEST_F(DdcStandins, EachListedMonitorHoldsItsOwnHandleUntilItsDisplayIsDestroyed) {
    file.set({mc_monitor("Alpha", 70, 55), mc_monitor("Beta"), nv_monitor("Gamma")});
    {
        std::vector<DdcDisplay> displays = enumerate_displays();
        ASSERT_EQ(displays.size(), 3u);
        EXPECT_EQ(displays[0].description(), "Alpha");
        const auto reading = read_vcp(displays[0], VcpCode::Brightness);
        ASSERT_TRUE(reading.ok()) << reading.error().message;
        EXPECT_EQ(reading.value().current, 70);
        EXPECT_EQ(events_text(file.events("Alpha")), (Strings{"get Alpha 10 ok"}));
        { DdcDisplay beta = std::move(displays[1]); }  // let go of before the others
        EXPECT_EQ(events_text(file.events("Beta")), (Strings{"destroy Beta"}));
        EXPECT_EQ(events_text(file.events("Alpha")), (Strings{"get Alpha 10 ok"}));
    }
    EXPECT_EQ(events_text(file.events("Alpha")), (Strings{"get Alpha 10 ok", "destroy Alpha"}));
    EXPECT_EQ(events_text(file.events("Beta")), (Strings{"destroy Beta"}));
    // Every handle handed out was destroyed once; none unknown.
    EXPECT_TRUE(file.events("-").empty());
}

TEST_F(DdcStandins, AMonitorRefusingBrightnessStillGivesItsContrast) {
    for (const StandinMonitor& m : {mc_monitor("Alpha", 70, 55), nv_monitor("Gamma", 70, 55)}) {
        file.set({refusing_brightness(m)});
        std::vector<DdcDisplay> displays = enumerate_displays();
        ASSERT_EQ(displays.size(), 1u) << m.path;
        EXPECT_FALSE(read_vcp(displays[0], VcpCode::Brightness).ok()) << m.path;
        const auto contrast = read_vcp(displays[0], VcpCode::Contrast);
        ASSERT_TRUE(contrast.ok()) << m.path << ": " << contrast.error().message;
        EXPECT_EQ(contrast.value().current, 55) << m.path;
    }
}

TEST_F(DdcStandins, WritesReachTheMonitorWithExactRawValues) {
    for (StandinMonitor m : {mc_monitor("Alpha"), nv_monitor("Gamma")}) {
        m.brightness = 128;
        m.brightness_max = 255;  // values are never scaled by the maximum
        file.set({m});
        std::vector<DdcDisplay> displays = enumerate_displays();
        ASSERT_EQ(displays.size(), 1u) << m.path;
        DdcDisplay* d = &displays[0];
        const auto reading = read_vcp(*d, VcpCode::Brightness);
        ASSERT_TRUE(reading.ok()) << m.path << ": " << reading.error().message;
        EXPECT_EQ(reading.value(), (VcpReading{128, 255, 0})) << m.path;
        ASSERT_TRUE(write_vcp(*d, VcpCode::Brightness, 70).ok()) << m.path;
        ASSERT_TRUE(write_vcp(*d, VcpCode::Contrast, 306).ok()) << m.path;
        EXPECT_EQ(file.monitor(m.name).brightness, 70) << m.path;
        EXPECT_EQ(file.monitor(m.name).contrast, 306) << m.path;
    }
}

TEST_F(DdcStandins, TheNvapiPathPacesItsTransactions) {
    file.set({nv_monitor("Gamma", 40, 45)});
    std::vector<DdcDisplay> displays = enumerate_displays();
    ASSERT_EQ(displays.size(), 1u);
    DdcDisplay* d = &displays[0];
    file.clear_events();

    // (operation, expected success)
    EXPECT_TRUE(read_vcp(*d, VcpCode::Brightness).ok());
    EXPECT_TRUE(write_vcp(*d, VcpCode::Brightness, 41).ok());
    EXPECT_TRUE(read_vcp(*d, VcpCode::Contrast).ok());
    file.change("Gamma", [](StandinMonitor& m) { m.failing = true; });
    EXPECT_FALSE(write_vcp(*d, VcpCode::Contrast, 46).ok());
    EXPECT_FALSE(read_vcp(*d, VcpCode::Brightness).ok());
    file.change("Gamma", [](StandinMonitor& m) { m.failing = false; });
    const auto last = read_vcp(*d, VcpCode::Brightness);
    ASSERT_TRUE(last.ok()) << last.error().message;
    EXPECT_EQ(last.value().current, 41);

    // Group the bus calls into transactions: a Get request is followed by its reply read.
    struct Transaction {
        std::int64_t start_us, end_us;
        bool ok;
    };
    std::vector<Transaction> transactions;
    const auto events = file.events("Gamma");
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        ASSERT_EQ(e.event, "i2c-write");
        ASSERT_EQ(e.details.at(0), "6e");
        const bool sent = e.details.at(1) == "ok";
        const bool is_get = e.details.size() > 4 && e.details.at(4) == "01";
        Transaction t{e.start_us, e.end_us, sent};
        if (sent && is_get) {
            ASSERT_LT(i + 1, events.size());
            const auto& reply = events[++i];
            ASSERT_EQ(reply.event, "i2c-read");
            EXPECT_GE(reply.start_us - e.end_us, 40'000) << "the reply was read too early";
            t.end_us = reply.end_us;
            t.ok = reply.details.at(1) == "ok";
        }
        transactions.push_back(t);
    }
    ASSERT_EQ(transactions.size(), 6u);
    const std::vector<bool> outcomes = {true, true, true, false, false, true};
    for (std::size_t i = 0; i < transactions.size(); ++i) {
        EXPECT_EQ(transactions[i].ok, outcomes[i]) << i;
        if (i == 0) continue;
        const std::int64_t gap = transactions[i].start_us - transactions[i - 1].end_us;
        EXPECT_GE(gap, transactions[i - 1].ok ? 50'000 : 40'000) << "before transaction " << i;
    }
}

TEST_F(DdcStandins, AFailingMonitorIsListedButItsReadsFail) {
    for (StandinMonitor m : {mc_monitor("Alpha", 70, 55), nv_monitor("Gamma", 70, 55)}) {
        m.failing = true;
        file.set({m});
        std::vector<DdcDisplay> displays = enumerate_displays();
        ASSERT_EQ(displays.size(), 1u) << m.path;
        EXPECT_FALSE(read_vcp(displays[0], VcpCode::Brightness).ok()) << m.path;
        EXPECT_FALSE(read_vcp(displays[0], VcpCode::Contrast).ok()) << m.path;
    }
}

TEST_F(DdcStandins, EachMonitorIsKnownByItsEdidOrElseByItsDevicePath) {
    StandinMonitor gamma = nv_monitor("Gamma");
    gamma.serial = 7;
    file.set({mc_monitor("Alpha"), mc_monitor("Beta"), gamma});
    const auto displays = enumerate_displays();
    ASSERT_EQ(displays.size(), 3u);
    // The system's monitor device of the primary display holds no EDID here: the first
    // Monitor Configuration entry is known by that device's path, the second (which has no
    // device of its own) by its place.
    const MonitorIdentity& alpha = displays[0].identity();
    EXPECT_FALSE(alpha.from_edid);
    EXPECT_EQ(alpha.device_path.rfind("\\\\?\\DISPLAY#", 0), 0u) << alpha.device_path;
    EXPECT_EQ(alpha.key, "path:" + alpha.device_path);
    EXPECT_EQ(alpha.name, "Alpha");
    EXPECT_EQ(displays[1].identity().device_path, "\\\\.\\DISPLAY1\\Monitor1");
    const MonitorIdentity& g = displays[2].identity();
    EXPECT_TRUE(g.from_edid);
    EXPECT_EQ(g.key, "edid:TNB-1234-00000007");
    EXPECT_EQ(g.name, "Gamma");
    EXPECT_EQ(g.device_path.rfind("NVAPI\\GPU0\\", 0), 0u) << g.device_path;
    // Known the same way at the next enumeration.
    const auto again = enumerate_displays();
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].identity(), displays[i].identity()) << i;
    }
}

TEST_F(DdcStandins, AMonitorReachedBothWaysIsListedOnceByItsSystemEntry) {
    StandinMonitor twin = nv_monitor("Twin", 50, 50);
    twin.serial = 77;
    const StoredEdid stored(standin_edid(twin));
    ASSERT_TRUE(stored.stored());
    file.set({mc_monitor("Alpha"), twin, nv_monitor("Other")});
    const auto displays = enumerate_displays();
    EXPECT_EQ(listing(displays), (Strings{"mc Alpha", "nvapi TNB Other"}));
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].identity().key, "edid:TNB-1234-0000004D");
    EXPECT_EQ(displays[0].identity().name, "Twin");
    // Nothing was sent to the second path's entry of it but the EDID read.
    for (const auto& e : file.events("Twin")) EXPECT_EQ(e.details.at(0), "a0") << e.event;
}

// A stand-in planted beside the executable is never loaded: the system directory's is. The
// test copies itself and both stand-ins into a directory of their own and runs the copy, which
// checks where the libraries it used came from.
TEST(DdcPlanted, ALibraryBesideTheExecutableIsNotLoaded) {
    char marker[4];
    if (GetEnvironmentVariableA("TENEBRYX_PLANTED_CHILD", marker, sizeof marker) > 0) {
        StandinMonitorsFile file("planted");
        file.set({mc_monitor("Alpha"), nv_monitor("Gamma")});
        ASSERT_EQ(enumerate_displays().size(), 2u);
        for (const wchar_t* name : {L"dxva2.dll", L"nvapi64.dll"}) {
            wchar_t path[MAX_PATH] = {};
            ASSERT_TRUE(GetModuleFileNameW(GetModuleHandleW(name), path, MAX_PATH));
            std::wstring lower(path);
            for (auto& ch : lower) ch = towlower(ch);
            EXPECT_NE(lower.find(L"\\windows\\system32\\"), std::wstring::npos)
                << "loaded " << path;
        }
        return;
    }

    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring exe_dir(self);
    exe_dir.resize(exe_dir.find_last_of(L'\\') + 1);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring dir =
        std::wstring(temp) + L"tenebryx-planted-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring copy = dir + L"\\planted.exe";
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    for (const wchar_t* name : {L"dxva2.dll", L"nvapi64.dll"}) {
        const std::wstring from = exe_dir + L"standins\\" + name;
        ASSERT_TRUE(CopyFileW(from.c_str(), (dir + L"\\" + name).c_str(), FALSE))
            << "missing stand-in";
    }

    SetEnvironmentVariableA("TENEBRYX_PLANTED_CHILD", "1");
    std::wstring command = L"\"" + copy + L"\" --gtest_filter=DdcPlanted.*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, dir.c_str(), &startup, &process);
    SetEnvironmentVariableA("TENEBRYX_PLANTED_CHILD", nullptr);
    ASSERT_TRUE(started);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 120'000), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u) << "the copy beside its own stand-ins failed";

    for (const wchar_t* name : {L"\\planted.exe", L"\\dxva2.dll", L"\\nvapi64.dll"}) {
        DeleteFileW((dir + name).c_str());
    }
    RemoveDirectoryW(dir.c_str());
}
