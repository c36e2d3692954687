// The level window against the real system: its styles, where it shows, that it takes neither
// the focus nor the clicks, that it hides by itself, and the capture hole it holds meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "support/program_under_test.h"
#include "support/wait.h"
#include "support/windows_probe.h"
#include "ui/level_window.h"

namespace {

using namespace std::chrono_literals;

const LevelShown forty{"Overlay", "40 %", 0.4f};
// For the tests of anything but the hiding: the window stays however slow the machine is.
constexpr auto stays = std::chrono::minutes(10);

HWND hwnd(const LevelWindow& w) {
    return static_cast<HWND>(w.handle());
}

void take_in_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

RECT window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT work_area_at(POINT p) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

// An ordinary window that records the clicks it gets, on a thread of its own as another
// program's window would be (a window of the level window's own thread could get clicks the
// level window passes on within its thread).
class PlainWindow {
  public:
    PlainWindow(const RECT& place, bool activate) {
        thread_ = std::thread([this, place, activate] { run(place, activate); });
        std::unique_lock lock(mutex_);
        made_.wait(lock, [this] { return ready_; });
    }
    ~PlainWindow() {
        PostMessageW(window, WM_CLOSE, 0, 0);
        thread_.join();
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    HWND window = nullptr;
    std::atomic<int> clicks{0};

  private:
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<PlainWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (self && m == WM_LBUTTONDOWN) ++self->clicks;
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(w, m, wp, lp);
    }

    void run(const RECT& place, bool activate) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"LevelWindowTestPlain";
        RegisterClassW(&wc);
        const HWND made =
            CreateWindowExW(0, wc.lpszClassName, L"beneath", WS_POPUP, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                            wc.hInstance, nullptr);
        SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(made, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
        if (activate) SetForegroundWindow(made);
        {
            std::lock_guard lock(mutex_);
            window = made;
            ready_ = true;
        }
        made_.notify_one();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    std::mutex mutex_;
    std::condition_variable made_;
    bool ready_ = false;
    std::thread thread_;
};

class LevelWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // The pointer on the primary monitor, clear of Wine's tray window at the top-left.
        ASSERT_TRUE(
            SetCursorPos(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 3));
    }

    std::shared_ptr<CaptureHoles> holes = std::make_shared<CaptureHoles>();
};

}  // namespace

TEST_F(LevelWindowTest, IsAHiddenClickThroughToolWindowOfItsOwnClass) {
    auto level = LevelWindow::create(holes, stays);
    ASSERT_NE(level, nullptr);
    const HWND h = hwnd(*level);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(class_of(h), L"TenebryxLevel");
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
    for (DWORD flag : std::initializer_list<DWORD>{
             WS_EX_NOACTIVATE, WS_EX_TRANSPARENT, WS_EX_TOOLWINDOW, WS_EX_LAYERED, WS_EX_TOPMOST}) {
        EXPECT_EQ(ex_style & flag, flag) << std::hex << flag;
    }
    // Kept from the taskbar and Alt+Tab: a tool window that no window owns, never an app window.
    EXPECT_EQ(ex_style & WS_EX_APPWINDOW, 0u);
    EXPECT_EQ(GetWindow(h, GW_OWNER), nullptr);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(holes->hole(), std::nullopt);
    // Slightly translucent.
    const int alpha = layered_alpha(h);
    EXPECT_GE(alpha, 200);
    EXPECT_LT(alpha, 255);
}

TEST_F(LevelWindowTest, ShowsLowInTheMiddleOfThePointersMonitorWithoutTakingTheFocus) {
    PlainWindow focused({200, 200, 600, 400}, true);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == focused.window; }));

    auto level = LevelWindow::create(holes, stays);
    const HWND h = hwnd(*level);
    level->show(forty);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST);
    take_in_messages();  // whatever the show posted, before looking at the focus
    EXPECT_EQ(GetForegroundWindow(), focused.window);
    EXPECT_NE(GetActiveWindow(), h);

    POINT pointer{};
    GetCursorPos(&pointer);
    const RECT work = work_area_at(pointer);
    const RECT r = window_rect(h);
    EXPECT_LE(std::abs((r.left + r.right) - (work.left + work.right)), 1) << "centred";
    EXPECT_GE(r.top, work.top);
    EXPECT_LT(r.bottom, work.bottom) << "above the taskbar";
    EXPECT_GT(r.bottom, work.bottom - 150) << "near the bottom";
    EXPECT_GE(r.right - r.left, 200);
    EXPECT_GE(r.bottom - r.top, 60);

    // Rounded: the corners are cut out of the window's region.
    const HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(h, region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, r.right - r.left - 1, r.bottom - r.top - 1));
    EXPECT_TRUE(PtInRegion(region, (r.right - r.left) / 2, (r.bottom - r.top) / 2));
    EXPECT_TRUE(PtInRegion(region, 1, (r.bottom - r.top) / 2));
    DeleteObject(region);

    // A show with another text of its own width stays in the middle.
    level->show({"DDC/CI brightness and contrast of every monitor", "20–80 %", std::nullopt});
    const RECT wider = window_rect(h);
    EXPECT_GT(wider.right - wider.left, r.right - r.left);
    EXPECT_LE(std::abs((wider.left + wider.right) - (work.left + work.right)), 1);
    EXPECT_EQ(GetForegroundWindow(), focused.window);
}

TEST_F(LevelWindowTest, HidesByItselfAndASecondShowStartsItsTimeAgain) {
    constexpr auto duration = 600ms;
    auto level = LevelWindow::create(holes, duration);
    const HWND h = hwnd(*level);

    level->show(forty);
    ASSERT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(wait_until([&] { return !IsWindowVisible(h); }));
    EXPECT_EQ(holes->hole(), std::nullopt) << "cleared when it hid by itself";

    // The second show comes once the first one's time has run out, before this thread took in
    // the timer's message: had the second show not started the time again, the window would
    // hide at the first look after it.
    level->show(forty);
    ASSERT_TRUE(wait_until([] { return (GetQueueStatus(QS_TIMER) & QS_TIMER) != 0; }, 20s,
                           [] { Sleep(1); }))  // nothing taken in meanwhile
        << "the first show's time did not run out";
    level->show({"Overlay", "45 %", 0.45f});
    take_in_messages();
    EXPECT_TRUE(IsWindowVisible(h)) << "the second show did not start the time again";
    EXPECT_TRUE(wait_until([&] { return !IsWindowVisible(h); }));
}

TEST_F(LevelWindowTest, HoldsItsPlaceAsACaptureHoleWhileShownWhereCapturesCannotExcludeIt) {
    auto level = LevelWindow::create(holes, stays);
    const HWND h = hwnd(*level);
    DWORD affinity = 0;
    const bool excluded = GetWindowDisplayAffinity(h, &affinity) && affinity == 0x11;
    EXPECT_EQ(level->capture_excluded(), excluded);

    level->show(forty);
    const RECT r = window_rect(h);
    if (excluded) {
        EXPECT_EQ(holes->hole(), std::nullopt);
    } else {
        EXPECT_EQ(holes->hole(), (ScreenRect{r.left, r.top, r.right, r.bottom}));
    }
    level->hide();
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(holes->hole(), std::nullopt);

    // A window that goes while shown takes its hole with it.
    level->show(forty);
    level.reset();
    EXPECT_EQ(holes->hole(), std::nullopt);

    // Without holes it shows and hides all the same.
    auto plain = LevelWindow::create(nullptr, stays);
    plain->show(forty);
    EXPECT_TRUE(IsWindowVisible(hwnd(*plain)));
    plain->hide();
    EXPECT_FALSE(IsWindowVisible(hwnd(*plain)));
}

TEST_F(LevelWindowTest, ClicksGoThroughToTheWindowBeneath) {
    auto level = LevelWindow::create(holes, stays);
    level->show(forty);
    const RECT r = window_rect(hwnd(*level));
    PlainWindow beneath({r.left - 50, r.top - 50, r.right + 50, r.bottom + 50}, false);
    // The level window stays above it.
    level->show(forty);
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(WindowFromPoint(middle), beneath.window);

    mouse(MOUSEEVENTF_LEFTDOWN, middle);
    mouse(MOUSEEVENTF_LEFTUP, middle);
    EXPECT_TRUE(wait_until([&] { return beneath.clicks > 0; }));
    EXPECT_TRUE(IsWindowVisible(hwnd(*level)));
}
