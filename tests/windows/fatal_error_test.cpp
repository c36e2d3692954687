// An exception that escapes our code inside a window procedure must not unwind through the
// system's frames: it ends the program on the fatal path, with a message to the user and a
// status of its own. Each case runs in a child process (a death test), where the program's
// reporter and exit hook are replaced by ones that write what they were given to standard
// error, which the parent then reads.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/engine_thread.h"
#include "base/detached_thread.h"
#include "base/guard.h"
#include "base/process.h"
#include "base/utf.h"
#include "desktop/app_icon.h"
#include "desktop/tray.h"
#include "desktop/tray_events.h"
#include "engine/system_events.h"
#include "support/uia_client.h"
#include "support/windows_probe.h"
#include "ui/main_window.h"

namespace {

void report_to_stderr(std::string_view message) {
    std::fprintf(stderr, "reported %.*s;", static_cast<int>(message.size()), message.data());
}

// As the program's own hook does, takes the tray icon away, so none stays behind.
void note_exit_hook() {
    remove_tray_icon();
    std::fprintf(stderr, " exit hook ran\n");
}

// The main window, hidden, whose program's effects fail the first time it applies a message.
struct FailingMainWindow {
    std::unique_ptr<MainWindowProgram> program;
    std::unique_ptr<gui::HostWindow> window;

    FailingMainWindow() {
        AppState state;
        state.settings_sender = make_channel<SharedSettings>().first;
        state.ddc_available = false;
        state.settings.minimize_to_tray = true;
        program = std::make_unique<MainWindowProgram>(
            std::move(state), [](const AppState&, const Effects&) {
                throw std::runtime_error("the effects failed");
            });
        auto created = gui::HostWindow::create(main_window_settings(true), *program);
        if (created.ok()) {
            window = std::move(created).value();
        } else {
            std::fprintf(stderr, "no window: %s\n", created.error().c_str());
        }
    }

    [[nodiscard]] HWND hwnd() const { return static_cast<HWND>(window->handle()); }
};

AppIcon small_icon() {
    return AppIcon(RgbaImage{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0xFF)});
}

// The texts of a dialog's static controls (a message box's text is one of them).
std::wstring static_texts(HWND dialog) {
    std::wstring texts;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM out) -> BOOL {
            if (class_of(child) != L"Static") return TRUE;
            wchar_t text[512] = {};
            GetWindowTextW(child, text, 512);
            *reinterpret_cast<std::wstring*>(out) += text;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// From a thread of its own: waits for the message box this process shows, writes its title and
// text to standard error and presses OK, as the user would.
void answer_the_message_box() {
    std::thread([] {
        HWND box = nullptr;
        const bool shown = wait_until(
            [&] {
                for (HWND dialog : find_windows(L"#32770", GetCurrentProcessId())) {
                    if (IsWindowVisible(dialog)) box = dialog;
                }
                return box != nullptr;
            },
            std::chrono::seconds(30));
        if (!shown) {
            std::fprintf(stderr, "no message box\n");
            std::fflush(stderr);
            ExitProcess(1);
        }
        wchar_t title[64] = {};
        GetWindowTextW(box, title, 64);
        std::fprintf(stderr, "box titled %s says %s;", to_utf8(title).c_str(),
                     to_utf8(static_texts(box)).c_str());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }).detach();
}

}  // namespace

TEST(FatalErrorDeathTest, ExceptionInTheMainWindowsProcedureEndsOnTheFatalPath) {
    EXPECT_EXIT(
        {
            set_fatal_reporter(report_to_stderr);
            set_exit_hook(note_exit_hook);
            FailingMainWindow main;
            if (main.window) SendMessageW(main.hwnd(), WM_CLOSE, 0, 0);
            std::fprintf(stderr, "the window procedure returned\n");
        },
        testing::ExitedWithCode(internal_error_status),
        "reported Tenebryx stopped because of an internal error: the effects failed; exit hook "
        "ran");
}

TEST(FatalErrorDeathTest, ExceptionInTheTrayWindowsProcedureEndsOnTheFatalPath) {
    EXPECT_EXIT(
        {
            set_fatal_reporter(report_to_stderr);
            set_exit_hook(note_exit_hook);
            const AppIcon icon = small_icon();
            const auto tray = TrayController::create(
                icon, [](const TrayEvent&) { throw std::logic_error("the tray failed"); });
            // A menu choice, as the shell reports it.
            SendMessageW(static_cast<HWND>(tray.value().window()), WM_COMMAND,
                         MAKEWPARAM(static_cast<UINT>(TrayMenuItem::ShowApp), 0), 0);
            std::fprintf(stderr, "the window procedure returned\n");
        },
        testing::ExitedWithCode(internal_error_status),
        "reported Tenebryx stopped because of an internal error: the tray failed; exit hook ran");
}

TEST(FatalErrorDeathTest, ExceptionInTheSystemNoticesWindowEndsOnTheFatalPath) {
    EXPECT_EXIT(
        {
            set_fatal_reporter(report_to_stderr);
            set_exit_hook(note_exit_hook);
            SystemEvents events;
            events.screens_changed = [] { throw std::runtime_error("the notice failed"); };
            const HWND window = static_cast<HWND>(listen_to_system(std::move(events)));
            if (!window) std::fprintf(stderr, "no notices window\n");
            // The system's broadcast of a new screen size, as it arrives.
            SendMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
            std::fprintf(stderr, "the window procedure returned\n");
        },
        testing::ExitedWithCode(internal_error_status),
        "reported Tenebryx stopped because of an internal error: the notice failed; exit hook "
        "ran");
}

TEST(FatalErrorDeathTest, ExceptionOnTheEngineThreadEndsOnTheFatalPath) {
    EXPECT_EXIT(
        {
            set_fatal_reporter(report_to_stderr);
            set_exit_hook(note_exit_hook);
            auto channel = make_channel<SharedSettings>();
            EngineStartup startup;
            startup.settings_receiver = std::move(channel.second);
            // Called on the engine thread once the (undimmed) settings are on the screen.
            startup.started = [] { throw std::runtime_error("the engine failed"); };
            std::thread(run_engine, std::move(startup)).join();
            std::fprintf(stderr, "the engine thread returned\n");
        },
        testing::ExitedWithCode(internal_error_status),
        "reported Tenebryx stopped because of an internal error: the engine failed; exit hook "
        "ran");
}

// A thread the program starts and lets go (the command pipe's, a monitor's): what escapes its
// body ends the program with a message, as on the engine thread.
TEST(FatalErrorDeathTest, ExceptionOnADetachedThreadEndsOnTheFatalPath) {
    EXPECT_EXIT(
        {
            set_fatal_reporter(report_to_stderr);
            set_exit_hook(note_exit_hook);
            if (!start_detached_thread([] { throw std::runtime_error("the thread failed"); })) {
                std::fprintf(stderr, "no thread\n");
                return;
            }
            for (;;) Sleep(100);  // the failing thread ends the process
        },
        testing::ExitedWithCode(internal_error_status),
        "reported Tenebryx stopped because of an internal error: the thread failed; exit hook "
        "ran");
}

// A screen reader acting on a control runs the window's update through the provider: what
// escapes it does not get back to UI Automation.
TEST(FatalErrorDeathTest, ExceptionUnderTheScreenReadersProviderEndsOnTheFatalPath) {
    EXPECT_EXIT(
        {
            set_fatal_reporter(report_to_stderr);
            set_exit_hook(note_exit_hook);
            FailingMainWindow main;
            if (!main.window) return;
            const WindowProviders providers(main.window->automation_provider());
            if (!providers.valid()) std::fprintf(stderr, "no provider\n");
            (void)providers.toggle(L"Minimize to Tray");
            std::fprintf(stderr, "the provider returned\n");
        },
        testing::ExitedWithCode(internal_error_status),
        "reported Tenebryx stopped because of an internal error: the effects failed; exit hook "
        "ran");
}

TEST(FatalErrorDeathTest, TheUserIsToldInAMessageBox) {
    EXPECT_EXIT(
        {
            set_exit_hook(note_exit_hook);
            answer_the_message_box();
            FailingMainWindow main;
            if (main.window) SendMessageW(main.hwnd(), WM_CLOSE, 0, 0);
        },
        testing::ExitedWithCode(internal_error_status),
        "box titled Tenebryx says Tenebryx stopped because of an internal error: the effects "
        "failed; exit hook ran");
}

TEST(FatalErrorDeathTest, AnExceptionNothingCaughtEndsOnTheFatalPathToo) {
    EXPECT_EXIT(
        {
            set_fatal_reporter(report_to_stderr);
            set_exit_hook(note_exit_hook);
            end_terminate_through_fatal_error();
            // A thread of ours without a guard of its own.
            std::thread([] { throw std::runtime_error("nothing caught this"); }).join();
        },
        testing::ExitedWithCode(internal_error_status),
        "reported Tenebryx stopped because of an internal error: nothing caught this; exit hook "
        "ran");
}
