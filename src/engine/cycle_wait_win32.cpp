#include <windows.h>

#include <algorithm>

#include "base/handles_win32.h"
#include "engine/cycle_wait.h"

namespace {

void dispatch_pending_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A wait on an event that also wakes for window messages; the limit is the wait's own
// timeout, so a resting engine keeps no timer.
class WindowsCycleWait final : public CycleWait {
  public:
    WindowsCycleWait() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}  // auto-reset

    void wait(std::optional<std::chrono::milliseconds> limit) override {
        const ULONGLONG start = GetTickCount64();
        const HANDLE wake = wake_.get();
        for (;;) {
            DWORD timeout = INFINITE;
            if (limit) {
                const auto elapsed = static_cast<long long>(GetTickCount64() - start);
                const long long left =
                    std::max(0LL, static_cast<long long>(limit->count()) - elapsed);
                timeout = static_cast<DWORD>(std::min(left, static_cast<long long>(INFINITE - 1)));
            }
            const DWORD handles = wake ? 1 : 0;
            const DWORD result = MsgWaitForMultipleObjectsEx(
                handles, wake ? &wake : nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            dispatch_pending_messages();
            // Only a message ends this round: anything else (woken, the limit, a failed wait)
            // ends the wait.
            if (result != WAIT_OBJECT_0 + handles) return;
            if (limit && timeout == 0) return;
        }
    }

    void wake() override {
        if (wake_) SetEvent(wake_.get());
    }

    void consume_wake() override {
        if (wake_) ResetEvent(wake_.get());
    }

  private:
    UniqueHandle wake_;
};

}  // namespace

std::unique_ptr<CycleWait> make_cycle_wait() {
    return std::make_unique<WindowsCycleWait>();
}
