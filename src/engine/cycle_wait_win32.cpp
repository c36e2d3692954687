#include <windows.h>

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

class TimerWait final : public CycleWait {
public:
    TimerWait() {
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
    }
    ~TimerWait() override {
        if (timer_) CloseHandle(timer_);
    }

    void wait() override {
        LARGE_INTEGER due;
        due.QuadPart = -100000;  // 10 ms, relative, in 100 ns units
        if (!timer_ || !SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
            dispatch_pending_messages();
            Sleep(10);
            dispatch_pending_messages();
            return;
        }
        for (;;) {
            const DWORD result = MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT,
                                                             MWMO_INPUTAVAILABLE);
            dispatch_pending_messages();
            if (result != WAIT_OBJECT_0 + 1) return;  // the timer fired (or the wait failed)
        }
    }

private:
    HANDLE timer_ = nullptr;
};

}  // namespace

std::unique_ptr<CycleWait> make_cycle_wait() {
    return std::make_unique<TimerWait>();
}
