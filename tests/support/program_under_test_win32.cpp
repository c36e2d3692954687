#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gui/simulator.h"
#include "support/program_under_test.h"

#include "app/single_instance.h"
#include "support/screen_capture.h"
#include "support/windows_probe.h"
#include "ui/style.h"
#include "ui/view.h"

using namespace std::chrono_literals;

namespace fs = std::filesystem;

namespace {

fs::path beside_this_test(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path() / name;
}

std::optional<BYTE> alpha_of(HWND w) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!GetLayeredWindowAttributes(w, &key, &alpha, &flags)) return std::nullopt;
    return alpha;
}

}  // namespace

ProgramUnderTest::ProgramUnderTest(const char* settings_file, const wchar_t* arguments,
                                   const std::function<void(const ProgramUnderTest&)>& prepare) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A portable copy in a folder whose path has spaces and letters beyond ASCII, as a user's
    // Downloads folder may.
    folder_ = fs::path(temp) / (L"Tenebryx e2e Ünïcødé " + std::to_wstring(GetCurrentProcessId()) +
                                L"-" + std::to_wstring(GetTickCount64()));
    fs::create_directories(folder_);
    exe_ = folder_ / "tenebryx.exe";
    fs::copy_file(beside_this_test(L"tenebryx.exe"), exe_);
    if (settings_file)
        std::ofstream(folder_ / "tenebryx_config.txt", std::ios::binary) << settings_file;
    if (prepare) prepare(*this);
    if (arguments) start(arguments);
}

void ProgramUnderTest::start(const wchar_t* arguments) {
    std::wstring command = L"\"" + exe_.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(exe_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder_.c_str(), &startup, &process_) != FALSE;
}

bool ProgramUnderTest::start_again(const wchar_t* arguments) {
    if (started_ && !wait_for_exit(10000)) return false;
    close_handles();
    start(arguments);
    return started_;
}

void ProgramUnderTest::close_handles() {
    if (!started_) return;
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
    started_ = false;
}

ProgramUnderTest::~ProgramUnderTest() {
    if (started_) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 10000);
        }
        close_handles();
    }
    // An ended process may hold its executable a moment longer.
    (void)wait_until(
        [&] {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
            return !fs::exists(folder_, ignored);
        },
        10s);
}

std::optional<std::string> ProgramUnderTest::settings_file() const {
    std::ifstream in(folder_ / "tenebryx_config.txt", std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<HWND> ProgramUnderTest::windows(const wchar_t* class_name, const wchar_t* title) const {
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

HWND ProgramUnderTest::main_window() const {
    const auto found = windows(L"TenebryxWindow", L"Tenebryx");
    return found.empty() ? nullptr : found.front();
}

HWND ProgramUnderTest::wait_for_window(const wchar_t* class_name) const {
    HWND found = nullptr;
    (void)wait_until([&] {
        const std::vector<HWND> windows_of_class = windows(class_name, nullptr);
        found = windows_of_class.empty() ? nullptr : windows_of_class.front();
        return found != nullptr;
    });
    return found;
}

HWND ProgramUnderTest::wait_for_visible_main_window() const {
    HWND w = nullptr;
    // The engine's overlays come up on their own thread: wait for them too, so that no window
    // appears under the pointer while a test drives the main window.
    const bool shown = wait_until(
        [&] {
            w = main_window();
            return w != nullptr && IsWindowVisible(w) != FALSE && engine_is_cycling();
        },
        20s);
    if (!shown) return nullptr;
    // Without a notification area on the test display, Wine shows tray icons in a small window
    // of its own in the top-left corner, where a new window also opens: move ours clear of it,
    // as a user would, so that clicks meant for the window reach it.
    constexpr int left = 480, top = 160;
    SetWindowPos(w, HWND_TOP, left, top, 0, 0, SWP_NOSIZE);
    (void)wait_until(
        [&] {
            RECT r{};
            return GetWindowRect(w, &r) && r.left == left && r.top == top;
        },
        5s);
    SetForegroundWindow(w);
    return w;
}

bool ProgramUnderTest::engine_is_cycling() const {
    if (windows(L"WarmthOverlay", nullptr).empty()) return false;
    const auto dimming = windows(L"PureGdiOverlay", nullptr);
    return !dimming.empty() && answers_messages(dimming.front());
}

std::string ProgramUnderTest::describe() const {
    std::ostringstream out;
    out << "process "
        << (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT ? "running" : "ended");
    for (HWND overlay : windows(L"PureGdiOverlay", nullptr)) {
        out << "; dimming window " << (IsWindowVisible(overlay) ? "shown" : "hidden") << " alpha "
            << (alpha_of(overlay) ? static_cast<int>(*alpha_of(overlay)) : -1);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    const HWND under = WindowFromPoint(cursor);
    wchar_t class_name[64] = {};
    GetClassNameW(under, class_name, 64);
    DWORD owner = 0;
    GetWindowThreadProcessId(under, &owner);
    out << "; pointer at " << cursor.x << "," << cursor.y << " over a window of class "
        << std::string(class_name, class_name + wcslen(class_name))
        << (owner == id() ? " (ours)" : " (not ours)") << "; foreground "
        << (GetForegroundWindow() == main_window() ? "main window" : "other");
    if (const HWND main = main_window()) {
        DWORD_PTR result = 0;
        const bool answers =
            SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
        RECT pending{};
        const bool unpainted = GetUpdateRect(main, &pending, FALSE) != FALSE;
        out << "; main window " << (answers ? "answers" : "does not answer")
            << (unpainted ? ", waits for a paint" : ", nothing to paint");
    }
    return out.str();
}

bool ProgramUnderTest::dims_with(BYTE alpha) const {
    for (HWND overlay : windows(L"PureGdiOverlay", nullptr)) {
        if (IsWindowVisible(overlay) && alpha_of(overlay) == alpha) return true;
    }
    return false;
}

ProgramUnderTest::ScriptRun ProgramUnderTest::run_script(const std::wstring& arguments) const {
    wchar_t system_dir[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system_dir, MAX_PATH);
    const std::wstring cmd = std::wstring(system_dir, length) + L"\\cmd.exe";
    const fs::path out = folder_ / "script_out.txt";
    const fs::path err = folder_ / "script_err.txt";
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);
    // The program by its full path, as a scheduled task or a launcher names it. Wine's cmd,
    // looking the bare name up in the folder, once failed to find it ("not recognized", exit
    // 9009) under load; the full path needs no search.
    std::wstring line = L"cmd /c \"\"" + exe_.wstring() + L"\" " + arguments +
                        L" > script_out.txt 2> script_err.txt\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ScriptRun run;
    if (!CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, folder_.c_str(), &startup, &process)) {
        return run;
    }
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        run.exit_code = status;
    } else {
        TerminateProcess(process.hProcess, 99);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    run.out = read(out);
    run.err = read(err);
    return run;
}

bool ProgramUnderTest::follow_running_copy() {
    const DWORD pid = first_copy_process_id();
    if (pid == 0) return false;
    const HANDLE process = OpenProcess(
        PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;
    if (started_) {
        (void)wait_for_exit(10000);
        close_handles();
    }
    process_ = PROCESS_INFORMATION{};
    process_.hProcess = process;
    process_.dwProcessId = pid;
    started_ = true;
    return true;
}

std::optional<DWORD> ProgramUnderTest::wait_for_exit(unsigned ms) const {
    if (WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return status;
}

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
    // At a person's pace: the pointer is where it was sent before the next event goes, and
    // the program gets a moment to take each one in turn (a burst of events within a
    // millisecond is not something a mouse produces, and under Wine it is sometimes lost).
    (void)wait_until(
        [&] {
            POINT now{};
            return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
        },
        500ms);
    pump_messages_for(15);
}

POINT on_screen(HWND window, gui::Point client) {
    POINT p{static_cast<LONG>(std::lround(client.x)), static_cast<LONG>(std::lround(client.y))};
    ClientToScreen(window, &p);
    return p;
}

void click_at(HWND window, gui::Point client) {
    const POINT p = on_screen(window, client);
    mouse(0, p);
    mouse(MOUSEEVENTF_LEFTDOWN, p);
    mouse(MOUSEEVENTF_LEFTUP, p);
}

testing::AssertionResult drag_slider(HWND window,
                                     const std::function<AppState(float value)>& state_at,
                                     std::string_view label, float from, float to) {
    const gui::Rect slider = DrawnWindow(state_at(from)).bounds(label);
    const float y = slider.center().y;
    auto at = [&](float v) { return on_screen(window, {gui::slider_handle_x(slider, v), y}); };
    mouse(0, at(from));
    mouse(MOUSEEVENTF_LEFTDOWN, at(from));
    const float step = to >= from ? 3.0f : -3.0f;
    for (float v = from;;) {
        v = step > 0 ? std::min(v + step, to) : std::max(v + step, to);
        mouse(0, at(v));
        const DrawnWindow expected(state_at(v));
        const std::string text = value_label(label, v);
        if (!wait_until([&] { return expected.window_shows(window, text); }, 10s)) {
            const std::string why = expected.difference(window, text);
            const fs::path folder = screenshot_folder();
            (void)save_png(capture_drawn(window), (folder / "failed-drag-drawn.png").string());
            (void)save_png(capture_client(window), (folder / "failed-drag-screen.png").string());
            (void)save_png(expected.expected(), (folder / "failed-drag-expected.png").string());
            mouse(MOUSEEVENTF_LEFTUP, at(v));
            return testing::AssertionFailure()
                   << "the window did not show \"" << text << "\": " << why << " (pictures in "
                   << folder.string() << ")";
        }
        if (v == to) break;
    }
    mouse(MOUSEEVENTF_LEFTUP, at(to));
    return testing::AssertionSuccess();
}

namespace {

// The first text element that reads `text`, with its rectangle.
const gui::LayoutNode* find_text(const gui::Element& e, const gui::LayoutNode& n,
                                 std::string_view text) {
    if (e.kind == gui::ElementKind::Text && e.text == text) return &n;
    const std::size_t count = std::min(e.children.size(), n.children.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (const gui::LayoutNode* found = find_text(e.children[i], n.children[i], text))
            return found;
    }
    return nullptr;
}

}  // namespace

DrawnWindow::DrawnWindow(const AppState& state)
    : canvas_(360, 560, 1.0f),
      root_(view(state).root),
      layout_(gui::layout(root_, {360, 560}, canvas_, style::default_text_size)),
      controls_(gui::collect_controls(root_, layout_)) {
    canvas_.draw(
        gui::paint(root_, layout_, gui::Interaction{}, style::dark_theme(), {360, 560}, canvas_));
}

bool DrawnWindow::window_shows(HWND window, std::string_view text) const {
    return difference(window, text).empty();
}

std::string DrawnWindow::difference(HWND window, std::string_view text) const {
    const gui::LayoutNode* node = find_text(root_, layout_, text);
    if (!node) return "this state shows no such text";
    return region_difference(window, node->bounds);
}

gui::Rect DrawnWindow::text_bounds(std::string_view text) const {
    const gui::LayoutNode* node = find_text(root_, layout_, text);
    EXPECT_NE(node, nullptr) << "no text \"" << text << "\"";
    return node ? node->bounds : gui::Rect{};
}

bool DrawnWindow::window_matches(HWND window, const gui::Rect& region) const {
    return region_difference(window, region).empty();
}

std::string DrawnWindow::region_difference(HWND window, const gui::Rect& region) const {
    const ScreenCapture drawn = capture_drawn(window);
    const int left = static_cast<int>(std::floor(region.x));
    const int top = static_cast<int>(std::floor(region.y));
    const int right = static_cast<int>(std::ceil(region.right()));
    const int bottom = static_cast<int>(std::ceil(region.bottom()));
    if (left < 0 || top < 0 || right > drawn.width || bottom > drawn.height ||
        right > canvas_.width() || bottom > canvas_.height()) {
        return "the region lies outside the " + std::to_string(drawn.width) + " x " +
               std::to_string(drawn.height) + " window";
    }
    int differing = 0;
    std::ostringstream first;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (drawn.at(x, y) == canvas_.pixel(x, y)) continue;
            if (differing++ == 0) {
                first << " first at " << x << "," << y << ": drawn " << std::hex << drawn.at(x, y)
                      << ", expected " << canvas_.pixel(x, y);
            }
        }
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " of " + std::to_string((right - left) * (bottom - top)) +
           " pixels differ;" + first.str();
}

ScreenCapture DrawnWindow::expected() const {
    ScreenCapture out;
    out.width = canvas_.width();
    out.height = canvas_.height();
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) out.pixels.push_back(canvas_.pixel(x, y));
    }
    return out;
}

gui::Rect DrawnWindow::bounds(std::string_view label) const {
    const int i = gui::find_control(root_, layout_, controls_, label);
    EXPECT_GE(i, 0) << "no control \"" << label << "\"";
    return i >= 0 ? controls_[static_cast<std::size_t>(i)].node->bounds : gui::Rect{};
}

AppState state_showing(bool ddc_tab, bool acknowledged, bool ddc_available) {
    AppState s;
    s.settings.dim_mode = ddc_tab ? DimMode::DdcCi : DimMode::Overlay;
    s.settings.ddc_warning_acknowledged = acknowledged;
    s.ddc_available = ddc_available;
    return s;
}

fs::path screenshot_folder() {
    const char* dir = std::getenv("TENEBRYX_SCREENSHOTS");
    const fs::path folder = dir && *dir ? fs::path(dir) : beside_this_test(L"screenshots");
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}
