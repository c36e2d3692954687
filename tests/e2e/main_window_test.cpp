// The built program driven from outside, as a user would: real mouse input on its window,
// a close request, and what the user then sees (overlay alpha, window, exit status).
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/wide_text.h"
#include "gui/gdi_canvas.h"
#include "gui/simulator.h"
#include "support/screen_capture.h"
#include "ui/style.h"
#include "ui/view.h"

namespace fs = std::filesystem;

namespace {

fs::path beside_this_test(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path() / name;
}

// A copy of tenebryx.exe in a folder of the test's own, so its settings file lands there;
// the process is ended and the folder removed afterwards.
class Program {
  public:
    explicit Program(const char* settings_file = nullptr, const wchar_t* arguments = L"") {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = fs::path(temp) / ("tenebryx-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                                    std::to_string(GetTickCount64()));
        fs::create_directories(folder_);
        exe_ = folder_ / "tenebryx.exe";
        fs::copy_file(beside_this_test(L"tenebryx.exe"), exe_);
        if (settings_file)
            std::ofstream(folder_ / "tenebryx_config.txt", std::ios::binary) << settings_file;
        std::wstring command = L"\"" + exe_.wstring() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(exe_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  folder_.c_str(), &startup, &process_) != FALSE;
    }
    ~Program() {
        if (started_) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 0);
                WaitForSingleObject(process_.hProcess, 10000);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] DWORD id() const { return process_.dwProcessId; }
    [[nodiscard]] HANDLE handle() const { return process_.hProcess; }
    [[nodiscard]] const fs::path& folder() const { return folder_; }

    // The process's top-level windows of a class (or with a title), visible or all.
    [[nodiscard]] std::vector<HWND> windows(const wchar_t* class_name, const wchar_t* title) const {
        struct Query {
            DWORD pid;
            const wchar_t* class_name;
            const wchar_t* title;
            std::vector<HWND> found;
        };
        Query q{id(), class_name, title, {}};
        EnumWindows(
            [](HWND w, LPARAM data) -> BOOL {
                auto& q = *reinterpret_cast<Query*>(data);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid != q.pid) return TRUE;
                wchar_t text[64] = {};
                if (q.class_name) {
                    GetClassNameW(w, text, 64);
                    if (std::wstring(text) != q.class_name) return TRUE;
                }
                if (q.title) {
                    GetWindowTextW(w, text, 64);
                    if (std::wstring(text) != q.title) return TRUE;
                }
                q.found.push_back(w);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&q));
        return q.found;
    }

    [[nodiscard]] HWND main_window() const {
        const auto found = windows(nullptr, L"Tenebryx");
        return found.empty() ? nullptr : found.front();
    }

    // Waits for the main window to exist.
    [[nodiscard]] HWND wait_for_main_window() const {
        HWND w = nullptr;
        pump_until([&] { return (w = main_window()) != nullptr; }, 20000);
        return w;
    }

    [[nodiscard]] std::optional<DWORD> wait_for_exit(unsigned ms) const {
        if (WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        return status;
    }

  private:
    fs::path folder_;
    fs::path exe_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Real pointer input, as from a mouse: absolute moves and the left button.
void mouse(DWORD flags, POINT at) {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>(((at.x - left) * 65536LL + width - 1) / width);
    input.mi.dy = static_cast<LONG>(((at.y - top) * 65536LL + height - 1) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &input, sizeof(input));
}

// Where the program draws a control, in screen pixels: the same view and layout, measured
// with the same fonts.
POINT on_screen(HWND window, float x, float y) {
    POINT p{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    ClientToScreen(window, &p);
    return p;
}

std::optional<BYTE> alpha_of(HWND w) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!GetLayeredWindowAttributes(w, &key, &alpha, &flags)) return std::nullopt;
    return alpha;
}

}  // namespace

// The road of one event: the opacity slider dragged to 30 with the mouse shows the manual
// dimming overlay with alpha 76.
TEST(MainWindowEndToEnd, DraggingOpacityToThirtyDimsTheScreen) {
    Program program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_main_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pump_until([&] { return IsWindowVisible(window) != FALSE; }, 10000));
    // The engine's overlays come up on their own thread: let them be made and the engine run
    // its first cycle (which hides the manual overlay) before the pointer goes anywhere, so
    // no window appears under it during the drag.
    ASSERT_TRUE(pump_until([&] {
        const auto overlays = program.windows(L"PureGdiOverlay", nullptr);
        int visible = 0;
        for (HWND overlay : overlays) visible += IsWindowVisible(overlay) ? 1 : 0;
        return overlays.size() == 2 && visible == 1 && program.windows(L"WarmthOverlay", nullptr).size() == 1;
    }, 10000));
    SetForegroundWindow(window);

    gui::GdiCanvas fonts(360, 560, 1.0f);
    AppState initial;
    const gui::Element root = view(initial);
    const gui::LayoutNode layout = gui::layout(root, {360, 560}, fonts, style::default_text_size);
    const auto controls = gui::collect_controls(root, layout);
    const int slider = gui::find_control(root, layout, controls, "Opacity: {}%");
    ASSERT_GE(slider, 0);
    const gui::Rect bounds = controls[static_cast<std::size_t>(slider)].node->bounds;
    const float y = bounds.center().y;

    mouse(0, on_screen(window, gui::slider_handle_x(bounds, 0), y));
    mouse(MOUSEEVENTF_LEFTDOWN, on_screen(window, gui::slider_handle_x(bounds, 0), y));
    for (int v = 3; v <= 30; v += 3) {
        mouse(0, on_screen(window, gui::slider_handle_x(bounds, static_cast<float>(v)), y));
        pump_messages_for(10);
    }
    mouse(MOUSEEVENTF_LEFTUP, on_screen(window, gui::slider_handle_x(bounds, 30), y));

    auto dimmed = [&] {
        for (HWND overlay : program.windows(L"PureGdiOverlay", nullptr)) {
            if (IsWindowVisible(overlay) && alpha_of(overlay) == 76) return true;
        }
        return false;
    };
    EXPECT_TRUE(pump_until(dimmed, 10000));
    EXPECT_EQ(program.windows(L"PureGdiOverlay", nullptr).size(), 2u);
}

TEST(MainWindowEndToEnd, CloseRequestEndsTheProgramWithStatusZero) {
    Program program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_main_window();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.wait_for_exit(10000), std::optional<DWORD>(0));
    // Nothing is saved on the way out.
    EXPECT_FALSE(fs::exists(program.folder() / "tenebryx_config.txt"));
}

TEST(MainWindowEndToEnd, CloseRequestHidesTheWindowInTrayMode) {
    Program program("close_to_tray=true\n");
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_main_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pump_until([&] { return IsWindowVisible(window) != FALSE; }, 10000));
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(pump_until([&] { return IsWindowVisible(window) == FALSE; }, 10000));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(program.wait_for_exit(0), std::nullopt);
}

TEST(MainWindowEndToEnd, HiddenStartCreatesTheWindowWithoutShowingIt) {
    Program program(nullptr, L"--hidden");
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_main_window();
    ASSERT_NE(window, nullptr);
    // The engine's overlays exist once start-up is through; the window is still not shown.
    EXPECT_TRUE(
        pump_until([&] { return program.windows(L"PureGdiOverlay", nullptr).size() == 2; }, 10000));
    EXPECT_FALSE(IsWindowVisible(window));
}
