#include <windows.h>

#include <shellapi.h>
#include <functional>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <variant>
#include <vector>

#include "desktop/app_icon.h"
#include "desktop/tray.h"
#include "desktop/tray_events.h"
#include "support/windows_probe.h"

namespace {

using namespace std::chrono_literals;

void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool icon_registered(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = tray_icon_id;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;  // changes nothing, fails when absent
}

AppIcon test_icon() {
    RgbaImage image{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 0)};
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 0xFF;
        image.pixels[i + 3] = 0xFF;
    }
    return AppIcon(std::move(image));
}

// What every tray of this test process reported and was not taken yet. A tray lives until the
// process ends, so one made by an earlier test may still report (its pointer leaving).
std::vector<TrayEvent>& reported() {
    static std::vector<TrayEvent> events;
    return events;
}

void record(const TrayEvent& event) {
    reported().push_back(event);
}

// Takes the reported events of one kind (TrayMenuEvent or TrayPointerEvent), leaving the others.
template <typename T>
std::vector<T> drain() {
    std::vector<T> taken;
    std::vector<TrayEvent> rest;
    for (TrayEvent& e : reported()) {
        if (auto* wanted = std::get_if<T>(&e)) {
            taken.push_back(*wanted);
        } else {
            rest.push_back(std::move(e));
        }
    }
    reported() = std::move(rest);
    return taken;
}

// The popup menu window of this process, when one is shown.
HWND shown_menu() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == GetCurrentProcessId() && std::wstring(name) == L"#32768" &&
                IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(out) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Works the menu the way a keyboard user would, from another thread while the tray's thread
// is inside the menu: presses Down `downs` times and then Enter (or Escape when downs is 0).
class MenuDriver {
  public:
    explicit MenuDriver(int downs) : thread_([this, downs] { run(downs); }) {}
    ~MenuDriver() {
        stop_ = true;
        thread_.join();
    }
    RECT menu_rect{};
    HMENU menu = nullptr;
    std::atomic<bool> saw_menu{false};

  private:
    void run(int downs) {
        // This thread has no windows of its own: it only sleeps between looks.
        HWND window = nullptr;
        (void)wait_until([&] { return stop_ || (window = shown_menu()) != nullptr; }, 10s,
                         [] { std::this_thread::sleep_for(10ms); });
        if (!window) return;
        GetWindowRect(window, &menu_rect);
        menu = reinterpret_cast<HMENU>(SendMessageW(window, 0x01E1 /* MN_GETHMENU */, 0, 0));
        saw_menu = true;
        for (int i = 0; i < downs; ++i) PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(window, WM_KEYDOWN, downs ? VK_RETURN : VK_ESCAPE, 0);
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class TrayControllerTest : public testing::Test {
  protected:
    void SetUp() override {
        reported().clear();
        auto created = TrayController::create(icon_, record);
        ASSERT_TRUE(created.ok()) << created.error();
        tray_ = created.value();
        window_ = static_cast<HWND>(tray_.window());
    }
    void TearDown() override {
        remove_tray_icon();
        reported().clear();
    }
    void send_callback(UINT mouse_message) {
        PostMessageW(window_, tray_callback_message, tray_icon_id, mouse_message);
        pump();
    }

    AppIcon icon_ = test_icon();
    TrayController tray_;
    HWND window_ = nullptr;
};

}  // namespace

TEST_F(TrayControllerTest, IconIsRegisteredFromAHiddenWindowThatIsNotTheMainWindow) {
    ASSERT_NE(window_, nullptr);
    wchar_t name[64] = {};
    GetClassNameW(window_, name, 64);
    EXPECT_EQ(std::wstring(name), tray_window_class);
    EXPECT_FALSE(IsWindowVisible(window_));
    EXPECT_EQ(GetWindowTextLengthW(window_), 0);  // never found as the window titled "Tenebryx"
    EXPECT_TRUE(icon_registered(window_));
}

// The menu's items by position: separators as "-".
std::vector<std::wstring> menu_texts(HMENU menu) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        const bool separator =
            (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        texts.push_back(separator ? L"-" : text);
    }
    return texts;
}

TEST_F(TrayControllerTest, MenuShowsTheLevelQuickLevelsPauseShowAppAndExitAtThePointer) {
    ASSERT_TRUE(SetCursorPos(600, 500));
    MenuDriver driver(0);
    send_callback(WM_RBUTTONUP);  // returns when the driver has closed the menu
    ASSERT_TRUE(wait_until([&] { return driver.saw_menu.load(); }));
    EXPECT_EQ(menu_texts(driver.menu),
              (std::vector<std::wstring>{L"Tenebryx", L"-", L"Off", L"25 %", L"50 %", L"75 %", L"-",
                                         L"Pause dimming", L"-", L"Show App", L"Exit"}));
    // The first line is there to read, not to choose.
    EXPECT_NE(GetMenuState(driver.menu, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
    const std::pair<int, TrayMenuItem> chosen[] = {{2, quick_level_item(0)},
                                                   {5, quick_level_item(3)},
                                                   {7, TrayMenuItem::Pause},
                                                   {9, TrayMenuItem::ShowApp},
                                                   {10, TrayMenuItem::Exit}};
    for (const auto& [position, item] : chosen) {
        EXPECT_EQ(GetMenuItemID(driver.menu, position), static_cast<UINT>(item)) << position;
        const UINT state = GetMenuState(driver.menu, static_cast<UINT>(position), MF_BYPOSITION);
        EXPECT_EQ(state & (MF_GRAYED | MF_DISABLED | MF_CHECKED), 0u) << position;
    }
    EXPECT_EQ(driver.menu_rect.bottom, 500);
    EXPECT_EQ(driver.menu_rect.left, 600);
    EXPECT_TRUE(drain<TrayMenuEvent>().empty());  // closed without a choice
}

TEST_F(TrayControllerTest, TheStatusShowsInTheMenuAndTheTooltip) {
    TrayStatus status;
    status.tooltip = "Tenebryx \u2014 Overlay 50 %";
    status.level = "Overlay 50 %";
    status.quick_level = 2;
    tray_.show_status(status);
    MenuDriver driver(0);
    send_callback(WM_RBUTTONUP);
    ASSERT_TRUE(wait_until([&] { return driver.saw_menu.load(); }));
    EXPECT_EQ(menu_texts(driver.menu)[0], L"Overlay 50 %");
    EXPECT_NE(GetMenuState(driver.menu, 4, MF_BYPOSITION) & MF_CHECKED, 0u);  // "50 %"
    EXPECT_EQ(GetMenuState(driver.menu, 7, MF_BYPOSITION) & MF_CHECKED, 0u);  // not paused

    status.tooltip = "Tenebryx \u2014 Paused";
    status.level = "Paused";
    status.quick_level.reset();
    status.paused = true;
    tray_.show_status(status);
    MenuDriver again(0);
    send_callback(WM_RBUTTONUP);
    ASSERT_TRUE(wait_until([&] { return again.saw_menu.load(); }));
    EXPECT_EQ(menu_texts(again.menu)[0], L"Paused");
    EXPECT_EQ(GetMenuState(again.menu, 4, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_NE(GetMenuState(again.menu, 7, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_TRUE(icon_registered(window_));  // the tooltip's change kept the icon
}

TEST_F(TrayControllerTest, ChosenItemsAreReportedAsThemselves) {
    // Presses of Down from no selection: every item but the separators takes one.
    const std::pair<int, TrayMenuItem> cases[] = {{2, quick_level_item(0)},
                                                  {5, quick_level_item(3)},
                                                  {6, TrayMenuItem::Pause},
                                                  {7, TrayMenuItem::ShowApp},
                                                  {8, TrayMenuItem::Exit}};
    for (const auto& [downs, item] : cases) {
        MenuDriver driver(downs);
        send_callback(WM_RBUTTONUP);
        std::vector<TrayMenuEvent> events;
        ASSERT_TRUE(wait_until([&] {
            for (auto& e : drain<TrayMenuEvent>()) events.push_back(e);
            return !events.empty();
        })) << downs;
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].item, item) << downs;
    }
}

TEST_F(TrayControllerTest, PointerActivityIsReportedAndOnlyARightReleaseOpensTheMenu) {
    using K = TrayPointerKind;
    using B = TrayButton;
    using S = TrayButtonState;
    struct Case {
        UINT message;
        K kind;
        B button;
        S state;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, K::Click, B::Left, S::Down},
        {WM_RBUTTONDOWN, K::Click, B::Right, S::Down},
        {WM_MBUTTONDOWN, K::Click, B::Middle, S::Down},
        {WM_LBUTTONUP, K::Click, B::Left, S::Up},
        {WM_RBUTTONUP, K::Click, B::Right, S::Up},
        {WM_MBUTTONUP, K::Click, B::Middle, S::Up},
        {WM_LBUTTONDBLCLK, K::DoubleClick, B::Left, S::Up},
        {WM_RBUTTONDBLCLK, K::DoubleClick, B::Right, S::Up},
        {WM_MBUTTONDBLCLK, K::DoubleClick, B::Middle, S::Up},
    };
    for (const Case& c : cases) {
        const bool opens_menu = c.message == WM_RBUTTONUP;
        {
            // Closes the menu if one opens. A menu keeps this thread until it closes, so once
            // the callback is handled the driver has seen any menu there was.
            MenuDriver driver(0);
            send_callback(c.message);
            EXPECT_EQ(driver.saw_menu.load(), opens_menu) << c.message;
        }
        const auto events = drain<TrayPointerEvent>();
        ASSERT_FALSE(events.empty()) << c.message;
        EXPECT_EQ(events[0].kind, c.kind) << c.message;
        EXPECT_EQ(events[0].button, c.button) << c.message;
        if (c.kind == K::Click) {
            EXPECT_EQ(events[0].state, c.state) << c.message;
        }
    }
}

TEST_F(TrayControllerTest, PointerEnteringAndMovingIsReportedAndLeavingFollows) {
    ASSERT_TRUE(SetCursorPos(700, 500));
    send_callback(WM_MOUSEMOVE);
    send_callback(WM_MOUSEMOVE);
    ASSERT_TRUE(SetCursorPos(300, 200));  // far from the icon, which reports no more moves
    std::vector<TrayPointerKind> kinds;
    ASSERT_TRUE(wait_until([&] {
        for (auto& e : drain<TrayPointerEvent>()) kinds.push_back(e.kind);
        return !kinds.empty() && kinds.back() == TrayPointerKind::Leave;
    })) << kinds.size()
        << " last " << (kinds.empty() ? -1 : static_cast<int>(kinds.back()));
    EXPECT_EQ(kinds, (std::vector<TrayPointerKind>{TrayPointerKind::Enter, TrayPointerKind::Move,
                                                   TrayPointerKind::Move, TrayPointerKind::Leave}));
}

TEST_F(TrayControllerTest, TheWheelOverTheIconIsReportedOnlyWhileThePointerRestsThere) {
    // Where the icon is, when the shell can say; Wine's cannot, and the icon then takes the
    // pointer to be on it where the shell last reported it.
    NOTIFYICONIDENTIFIER identity{};
    identity.cbSize = sizeof identity;
    identity.hWnd = window_;
    identity.uID = tray_icon_id;
    RECT icon{};
    if (FAILED(Shell_NotifyIconGetRect(&identity, &icon))) icon = {700, 500, 716, 516};
    auto wheel = [](int delta) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        input.mi.mouseData = static_cast<DWORD>(delta);
        ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
    };
    auto wheels = [] {
        std::vector<int> seen;
        for (const auto& e : drain<TrayPointerEvent>()) {
            if (e.kind == TrayPointerKind::Wheel) seen.push_back(e.wheel);
        }
        return seen;
    };

    // The pointer on the icon: the shell reports the move, and the wheel there is the icon's.
    ASSERT_TRUE(SetCursorPos((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2));
    send_callback(WM_MOUSEMOVE);
    wheel(-120);
    wheel(240);
    std::vector<int> seen;
    EXPECT_TRUE(wait_until([&] {
        for (int w : wheels()) seen.push_back(w);
        return seen.size() >= 2;
    }));
    EXPECT_EQ(seen, (std::vector<int>{-120, 240}));

    // Once the pointer has left, the wheel is nobody's business of ours.
    ASSERT_TRUE(SetCursorPos(icon.left - 300, icon.top - 300));
    bool left = false;
    ASSERT_TRUE(wait_until([&] {
        for (const auto& e : drain<TrayPointerEvent>())
            left = left || e.kind == TrayPointerKind::Leave;
        return left;
    }));
    wheel(-120);
    // Back on the icon, a notch toward the screen: it is the only one seen, so the one turned
    // away from the icon (sent first, so handled first) went to whatever was under the pointer.
    ASSERT_TRUE(SetCursorPos((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2));
    send_callback(WM_MOUSEMOVE);
    wheel(120);
    seen.clear();
    EXPECT_TRUE(wait_until([&] {
        for (int w : wheels()) seen.push_back(w);
        return !seen.empty();
    }));
    EXPECT_EQ(seen, (std::vector<int>{120}));
}

TEST_F(TrayControllerTest, IconComesBackWhenTheTaskbarIsCreatedAgain) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = tray_icon_id;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));  // as if the shell had restarted
    ASSERT_FALSE(icon_registered(window_));
    SendMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(icon_registered(window_));
}

TEST_F(TrayControllerTest, RemovingTheIconLeavesNothingInTheNotificationArea) {
    ASSERT_TRUE(icon_registered(window_));
    remove_tray_icon();
    EXPECT_FALSE(icon_registered(window_));
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(TrayControllerTest, CloseRequestDoesNotTakeTheTrayAway) {
    SendMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(icon_registered(window_));
}

namespace {

// A notification area that is not ready yet, as at log-on: the shell's window is there but
// refuses icons for a while. Under Wine, Shell_NotifyIconW hands the icon to the first
// top-level window of the class "Shell_TrayWnd" in a WM_COPYDATA whose dwData is the command,
// and returns the window's answer.
class RefusingShell {
  public:
    explicit RefusingShell(int refusals) : refusals_(refusals) {
        WNDCLASSW shell_class{};
        shell_class.lpfnWndProc = proc;
        shell_class.hInstance = GetModuleHandleW(nullptr);
        shell_class.lpszClassName = L"Shell_TrayWnd";
        RegisterClassW(&shell_class);
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~RefusingShell() { DestroyWindow(window_); }
    [[nodiscard]] HWND window() const { return window_; }
    int offers = 0;    // NIM_ADD requests seen
    int accepted = 0;  // of which taken

  private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<RefusingShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self || message != WM_COPYDATA) return DefWindowProcW(window, message, wparam, lparam);
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (data->dwData != NIM_ADD) return FALSE;
        if (++self->offers <= self->refusals_) return FALSE;
        ++self->accepted;
        return TRUE;
    }
    int refusals_;
    HWND window_ = nullptr;
};

}  // namespace

TEST(TrayIconAtLogOn, IsOfferedAgainUntilTheShellTakesIt) {
    RefusingShell shell(2);
    ASSERT_EQ(FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr), shell.window());
    const auto created = TrayController::create(test_icon(), record);
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(shell.offers, 1);
    EXPECT_TRUE(wait_until([&] { return shell.accepted == 1; }));
    EXPECT_EQ(shell.offers, 3);
}
