// The desk and the program in front, driven from outside: a program of the tests' own brought
// to the front, the system's own input after a minute without any.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/handles_win32.h"
#include "engine/overlay.h"
#include "support/program_under_test.h"
#include "support/wait.h"
#include "support/windows_probe.h"

namespace {

bool undimmed(const ProgramUnderTest& program) {
    for (HWND overlay : program.windows(L"PureGdiOverlay", nullptr)) {
        if (IsWindowVisible(overlay)) return false;
    }
    return true;
}

// The tests' window program, running until the test ends.
class FrontWindow {
  public:
    explicit FrontWindow(const wchar_t* arguments) {
        std::wstring line = L"\"" + test_binary_dir() + L"front_window.exe\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_) != FALSE;
    }
    ~FrontWindow() {
        if (!started_) return;
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;

    // Its window, once it shows; null when it does not in time.
    HWND window() {
        if (!started_) return nullptr;
        (void)wait_until([&] {
            window_ = FindWindowW(L"TenebryxTestFrontWindow", nullptr);
            return window_ != nullptr && IsWindowVisible(window_);
        });
        return window_;
    }

  private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    HWND window_ = nullptr;
};

// Serves this thread's own window while waiting.
void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    between_looks();
}

// Brings a window to the front. (Wine 8 does not raise the foreground's event itself: the
// tests' window program raises it, as Windows would, when it comes to the front or leaves it.)
bool bring_to_front(HWND window) {
    return wait_until(
        [&] {
            SetForegroundWindow(window);
            return GetForegroundWindow() == window;
        },
        std::chrono::seconds(20), pump);
}

}  // namespace

// A rule pauses the dimming (or sets a level of its own) while its program is in front, the
// switch does it for any program that covers its monitor, and leaving the program gives back
// the level that was there.
TEST(Presence, TheProgramInFrontPausesOrSetsTheLevelAndLeavingItRestores) {
    struct Case {
        const char* name;
        const char* settings;
        const wchar_t* arguments;
        std::optional<int> level_in_front;  // none: paused
    };
    const Case cases[] = {
        {"a rule that pauses",
         "overlay_opacity=40\nprogram_rules=front_window.exe:pause\n",
         L"",
         {}},
        {"a rule with a level", "overlay_opacity=40\nprogram_rules=FRONT_WINDOW.EXE:70\n", L"", 70},
        {"any program full screen",
         "overlay_opacity=40\npause_when_full_screen=true\n",
         L"full",
         {}},
    };
    // A window of this test's own, in front before and after the program.
    const HWND own =
        CreateWindowExW(0, L"STATIC", L"the test's own window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        200, 100, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(bring_to_front(own));
        ProgramUnderTest program(c.settings, L"--hidden");
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(40)); }))
            << program.describe();

        FrontWindow front(c.arguments);
        const HWND window = front.window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(bring_to_front(window));
        if (c.level_in_front) {
            EXPECT_TRUE(
                wait_until([&] { return program.dims_with(opacity_to_alpha(*c.level_in_front)); },
                           std::chrono::seconds(20), pump))
                << program.describe();
        } else {
            EXPECT_TRUE(
                wait_until([&] { return undimmed(program); }, std::chrono::seconds(20), pump))
                << program.describe();
        }

        ASSERT_TRUE(bring_to_front(own));
        EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(40)); },
                               std::chrono::seconds(20), pump))
            << program.describe();
        // What the desk did is not saved: the file keeps the user's level.
        const auto file = program.settings_file();
        if (file) {
            EXPECT_EQ(file->find("overlay_opacity=70"), std::string::npos);
        }
    }
    DestroyWindow(own);
}

// A minute without input dims further; the first input brings the level back at once.
TEST(Presence, AwayFromTheDeskDimsFurtherUntilTheFirstInput) {
    ProgramUnderTest program(
        "overlay_opacity=20\nidle_enabled=true\nidle_minutes=1\nidle_dim_by=30\n", L"--hidden");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(20)); }))
        << program.describe();
    // Nobody touches anything for a minute (and the program's own look at the idle time may
    // come a moment after it).
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(50)); },
                           std::chrono::seconds(150)))
        << program.describe();

    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = 3;
    move.mi.dy = 3;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &move, sizeof move), 1u);
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(20)); }))
        << program.describe();
}
