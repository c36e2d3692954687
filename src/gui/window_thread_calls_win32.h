#pragma once
// Calls from any thread run on a window's own thread, where the window's state lives: a call
// from another thread is sent to the window as a message of its own and waits for its answer.
// The message carries a secret, so that a message from outside with a made-up pointer is
// ignored. No exception gets back to the caller: on the window's thread the call is guarded
// here, from another it runs inside the window procedure, which is. Included only by
// *_win32.cpp files.

#include <windows.h>

#include <optional>
#include <type_traits>

#include "base/guard.h"

namespace gui {

class WindowThreadCalls {
  public:
    // For `window`; `name` names the message the calls travel in (registered once per process).
    WindowThreadCalls(HWND window, const wchar_t* name);

    // Runs `f` (an HRESULT()) on the window's thread and gives its result; `unanswered` when
    // the window is gone before it could run it.
    template <typename F>
    HRESULT run(F&& f, HRESULT unanswered) const {
        if (GetCurrentThreadId() == thread_) {
            return run_guarded([&]() -> HRESULT { return f(); });
        }
        Call call{[](void* target) -> HRESULT {
                      return (*static_cast<std::remove_reference_t<F>*>(target))();
                  },
                  static_cast<void*>(&f), unanswered};
        SendMessageW(window_, message_, secret_, reinterpret_cast<LPARAM>(&call));
        return call.result;
    }

    // The window procedure's share: runs a call that came in `message`; the result when the
    // message was the calls' own.
    [[nodiscard]] std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam) const;

  private:
    struct Call {
        HRESULT (*run)(void* f);
        void* f;
        HRESULT result;
    };

    HWND window_;
    DWORD thread_;
    UINT message_;
    WPARAM secret_;
};

}  // namespace gui
