// The built program at start-up with stand-in monitors: the engine looks for the monitors once
// the dimming is up, reads each monitor it finds once, and writes nothing while no DDC/CI mode
// is selected; a slow monitor does not hold the window back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/program_under_test.h"
#include "support/standin_fixture.h"
#include "support/windows_probe.h"

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

std::wstring program_path() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    dir.resize(dir.find_last_of(L'\\') + 1);
    return dir + L"tenebryx.exe";
}

// The program, ended when the test ends.
class Program {
  public:
    Program() {
        const std::wstring path = program_path();
        std::wstring command = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_);
    }
    ~Program() {
        if (!started_) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10'000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] bool running() const {
        return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
    }

  private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

Strings vcp_events(const StandinMonitorsFile& file) {
    Strings out;
    for (const auto& e : file.events()) {
        std::string line = e.event + " " + e.monitor;
        for (const auto& d : e.details) line += " " + d;
        out.push_back(line);
    }
    return out;
}

// The engine has built everything and run its first cycle once the warmth window exists and the
// thread of the dimming window answers messages.
bool engine_is_cycling() {
    if (!FindWindowW(L"WarmthOverlay", nullptr)) return false;
    return answers_messages(FindWindowW(L"PureGdiOverlay", nullptr));
}

}  // namespace

TEST(DdcStartup, TheEngineReadsEachMonitorOnce) {
    StandinMonitorsFile file("startup");
    file.set(
        {mc_monitor("Alpha", 70, 55), mc_monitor("Beta", 10, 10), nv_monitor("Gamma", 30, 40)});
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(wait_until(engine_is_cycling, 30s)) << "the engine did not start";
    // The engine, once the dimming is up: a handle of its own to each monitor, each read by
    // its own worker, in whatever order they come.
    ASSERT_TRUE(wait_until([&] { return vcp_events(file).size() >= 9; }, 30s));
    EXPECT_TRUE(program.running());
    Strings engine = vcp_events(file);
    std::sort(engine.begin(), engine.end());
    EXPECT_EQ(engine, (Strings{"get Alpha 10 ok", "get Alpha 12 ok", "get Beta 10 ok",
                               "get Beta 12 ok", "i2c-read Gamma 6e ok", "i2c-read Gamma 6e ok",
                               "i2c-read Gamma a0 ok", "i2c-write Gamma 6e ok 51 82 01 10 ac",
                               "i2c-write Gamma 6e ok 51 82 01 12 ae"}));
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        const StandinMonitor m = file.monitor(name);
        EXPECT_EQ(m.brightness, name[0] == 'A' ? 70 : name[0] == 'B' ? 10 : 30) << name;
    }
}

// A monitor that does not answer yet: the window shows at once and says the monitors are being
// looked for; once the monitor answers, the DDC/CI page shows, and the levels the user left it at
// (dimmed by hand) are written to it.
TEST(DdcStartup, ASlowMonitorDoesNotHoldTheWindowBack) {
    StandinMonitorsFile file("slow");
    StandinMonitor slow = mc_monitor("Alpha", 70, 55);
    slow.delay_ms = standin_held;  // its transfers wait until the test lets it go
    file.set({slow});
    ProgramUnderTest program(
        "dim_mode=ddc_ci\nddc_warning_acknowledged=true\nddc_brightness=20\nddc_contrast=30\n");
    ASSERT_TRUE(program.started());
    // The window itself, not the engine, which waits for the monitor.
    HWND window = nullptr;
    ASSERT_TRUE(wait_until(
        [&] {
            window = program.main_window();
            return window != nullptr && IsWindowVisible(window) != FALSE;
        },
        20s))
        << program.describe();
    AppState searching = state_showing(true, true, false);
    searching.ddc_available.reset();
    EXPECT_TRUE(wait_until(
        [&] { return DrawnWindow(searching).window_shows(window, "Looking for DDC/CI monitors…"); },
        10s))
        << DrawnWindow(searching).difference(window, "Looking for DDC/CI monitors…");

    // The monitor answers.
    file.change("Alpha", [](StandinMonitor& m) { m.delay_ms = 0; });
    AppState found = state_showing(true, true, true);
    found.settings.ddc_brightness = 20;
    found.settings.ddc_contrast = 30;
    EXPECT_TRUE(
        wait_until([&] { return DrawnWindow(found).window_shows(window, "Brightness: 20%"); }, 30s))
        << DrawnWindow(found).difference(window, "Brightness: 20%") << "\nstand-in log:\n"
        << file.log();
    EXPECT_TRUE(wait_until(
        [&] {
            const StandinMonitor m = file.monitor("Alpha");
            return m.brightness == 20 && m.contrast == 30;
        },
        30s))
        << file.log();
}
