// The built program at start-up with a stand-in monitor: the probe of the main thread reads the
// monitor and lets its handle go before the engine opens its own, and nothing is written to the
// monitor while no DDC/CI mode is selected.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "support/standin_fixture.h"
#include "support/windows_probe.h"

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
// thread of the dimming window answers messages.
bool engine_is_cycling() {
    if (!FindWindowW(L"WarmthOverlay", nullptr)) return false;
    return answers_messages(FindWindowW(L"PureGdiOverlay", nullptr));
}

}  // namespace

TEST(DdcStartup, TheProbeReadsTheMonitorAndReleasesItBeforeTheEngineOpensItsOwn) {
    StandinMonitorsFile file("startup");
    file.set({mc_monitor("Alpha", 70, 55), mc_monitor("Beta", 10, 10)});
    Program program;
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(wait_for(engine_is_cycling)) << "the engine did not start";
    EXPECT_TRUE(program.running());

    // Main thread: probe (reads, the other monitor released at once, then its own handle).
    // Engine: the manual controller's probe, then the automatic controller's own handle.
    EXPECT_EQ(vcp_events(file),
              (Strings{"destroy Beta", "get Alpha 10 ok", "get Alpha 12 ok", "destroy Alpha",
                       "destroy Beta", "get Alpha 10 ok", "get Alpha 12 ok", "destroy Beta"}));
    EXPECT_EQ(file.monitor("Alpha").brightness, 70);
    EXPECT_EQ(file.monitor("Alpha").contrast, 55);
}
