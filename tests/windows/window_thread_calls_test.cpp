// Calls carried to a window's own thread: what a screen reader asks from a thread of its own
// runs where the window's state lives, a message with a made-up pointer runs nothing, and a
// call to a window that is gone gets the answer given for that.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "gui/window_thread_calls_win32.h"
#include "support/wait.h"

namespace {

constexpr wchar_t call_message_name[] = L"Tenebryx.TestWindowThreadCall";
constexpr HRESULT gone = static_cast<HRESULT>(0x80040201);

// A window whose procedure serves its calls, as the main window's does.
class CallingWindow {
  public:
    CallingWindow() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = proc;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"TenebryxTestCalls";
        RegisterClassW(&window_class);
        window_ = CreateWindowExW(0, L"TenebryxTestCalls", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        calls_.emplace(window_, call_message_name);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&*calls_));
    }
    ~CallingWindow() { destroy(); }
    CallingWindow(const CallingWindow&) = delete;
    CallingWindow& operator=(const CallingWindow&) = delete;

    void destroy() {
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
    }
    [[nodiscard]] HWND window() const { return window_; }
    [[nodiscard]] const gui::WindowThreadCalls& calls() const { return *calls_; }

  private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        const auto* calls = reinterpret_cast<const gui::WindowThreadCalls*>(
            GetWindowLongPtrW(window, GWLP_USERDATA));
        if (calls) {
            if (const std::optional<LRESULT> answered = calls->handle(message, wparam, lparam)) {
                return *answered;
            }
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    HWND window_ = nullptr;
    std::optional<gui::WindowThreadCalls> calls_;
};

// Runs `call` on a thread of its own while this thread, the window's, handles its messages;
// the call's result.
template <typename F>
HRESULT from_another_thread(F call) {
    std::atomic<bool> done{false};
    HRESULT result = E_FAIL;
    std::thread other([&] {
        result = call();
        done = true;
    });
    const bool finished = wait_until([&] { return done.load(); });
    other.join();
    EXPECT_TRUE(finished);
    return result;
}

}  // namespace

TEST(WindowThreadCalls, RunOnTheWindowsThreadFromItAndFromAnother) {
    CallingWindow w;
    ASSERT_NE(w.window(), nullptr);
    const DWORD window_thread = GetCurrentThreadId();
    DWORD ran_on = 0;
    auto note_thread = [&] {
        ran_on = GetCurrentThreadId();
        return S_FALSE;
    };

    EXPECT_EQ(w.calls().run(note_thread, gone), S_FALSE);
    EXPECT_EQ(ran_on, window_thread);

    ran_on = 0;
    EXPECT_EQ(from_another_thread([&] { return w.calls().run(note_thread, gone); }), S_FALSE);
    EXPECT_EQ(ran_on, window_thread);
}

TEST(WindowThreadCalls, AMessageWithoutTheSecretRunsNothing) {
    CallingWindow w;
    const UINT message = RegisterWindowMessageW(call_message_name);
    ASSERT_NE(message, 0u);
    // Taken for a call, this pointer would be followed and the process would crash.
    const auto made_up = static_cast<LPARAM>(0x10);
    EXPECT_EQ(SendMessageW(w.window(), message, 0, made_up), 0);
    EXPECT_EQ(SendMessageW(w.window(), message, 12345, made_up), 0);
    EXPECT_TRUE(IsWindow(w.window()));
}

TEST(WindowThreadCalls, ACallToAWindowThatIsGoneGetsItsAnswer) {
    CallingWindow w;
    const gui::WindowThreadCalls calls = w.calls();
    w.destroy();
    bool ran = false;
    EXPECT_EQ(from_another_thread([&] {
                  return calls.run(
                      [&] {
                          ran = true;
                          return S_OK;
                      },
                      gone);
              }),
              gone);
    EXPECT_FALSE(ran);
}
