#include <process.h>
#include <windows.h>

#include <memory>

#include "base/detached_thread.h"
#include "base/guard.h"

namespace {

// Through the C library's own thread start, so that its per-thread state is set up and freed.
unsigned __stdcall run_body(void* body) {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    run_guarded([&] { (*owned)(); });
    return 0;
}

}  // namespace

bool start_detached_thread(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, run_body, owned.get(), 0, nullptr);
    if (thread == 0) return false;
    (void)owned.release();  // the thread's now
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}
