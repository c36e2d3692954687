#include <windows.h>

#include <algorithm>

#include "base/handles_win32.h"
#include "engine/cycle_wait.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

void dispatch_pending_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class WindowsCycleWait final : public CycleWait {
public:
    WindowsCycleWait()
        : timer_(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS)),
          wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}  // auto-reset

    void wait(Pace pace, std::optional<std::chrono::milliseconds> at_most) override {
        if (pace == Pace::Rest && wake_) {
            // One wake-up for a snapshot, a tray event, a window message or settings due to be
            // saved; nothing else.
            const DWORD timeout =
                at_most ? static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(
                              std::max<std::chrono::milliseconds::rep>(at_most->count(), 0),
                              INFINITE - 1))
                        : INFINITE;
            const HANDLE wake = wake_.get();
            MsgWaitForMultipleObjectsEx(1, &wake, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            dispatch_pending_messages();
            return;
        }
        LARGE_INTEGER due;
        due.QuadPart = -100000;  // 10 ms, relative, in 100 ns units
        if (!timer_ || !SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE)) {
            dispatch_pending_messages();
            Sleep(10);
            dispatch_pending_messages();
            return;
        }
        const HANDLE timer = timer_.get();
        for (;;) {
            const DWORD result = MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT,
                                                             MWMO_INPUTAVAILABLE);
            dispatch_pending_messages();
            if (result != WAIT_OBJECT_0 + 1) return;  // the timer fired (or the wait failed)
        }
    }

    void wake() override {
        if (wake_) SetEvent(wake_.get());
    }

    void consume_wake() override {
        if (wake_) ResetEvent(wake_.get());
    }

private:
    UniqueHandle timer_;
    UniqueHandle wake_;
};

}  // namespace

std::unique_ptr<CycleWait> make_cycle_wait() {
    return std::make_unique<WindowsCycleWait>();
}
