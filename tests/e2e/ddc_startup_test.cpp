// The built program at start-up with stand-in monitors: the probe of the main thread reads the
// first monitor and lets every handle go before the engine looks for the monitors itself; the
// engine reads each monitor it finds once, and nothing is written to a monitor while no DDC/CI
// mode is selected.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/standin_fixture.h"

using Strings = std::vector<std::string>;

namespace {

std::wstring program_path() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self);
    dir.resize(dir.find_last_of(L'\\') + 1);
    return dir + L"tenebryx.exe";
}

bool wait_for(const std::function<bool()>& condition, DWORD deadline_ms = 30'000) {
    const ULONGLONG until = GetTickCount64() + deadline_ms;
    while (GetTickCount64() < until) {
        if (condition()) return true;
        Sleep(20);
    }
    return condition();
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
// manual overlay, created shown, has been hidden by the first tick.
bool engine_is_cycling() {
    if (!FindWindowW(L"WarmthOverlay", nullptr)) return false;
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, L"PureGdiOverlay", nullptr)) != nullptr) {
        if (!IsWindowVisible(w)) return true;
    }
    return false;
}

}  // namespace

TEST(DdcStartup, TheProbeReadsTheFirstMonitorAndTheEngineThenReadsEachOnce) {
    StandinMonitorsFile file("startup");
    file.set(
        {mc_monitor("Alpha", 70, 55), mc_monitor("Beta", 10, 10), nv_monitor("Gamma", 30, 40)});
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(wait_for(engine_is_cycling)) << "the engine did not start";
    // Main thread: the probe (the other handles released at once, then its own after the
    // reads). Engine: a handle of its own to each monitor, each read by its own worker, in
    // whatever order they come.
    ASSERT_TRUE(wait_for([&] { return vcp_events(file).size() >= 14; }));
    EXPECT_TRUE(program.running());
    const Strings all = vcp_events(file);
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(Strings(all.begin(), all.begin() + 5),
              (Strings{"i2c-read Gamma a0 ok", "destroy Beta", "get Alpha 10 ok", "get Alpha 12 ok",
                       "destroy Alpha"}));
    Strings engine(all.begin() + 5, all.end());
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
