#include "gui/window_thread_calls_win32.h"

// The C library's generator of random numbers for secrets (the system's), declared only under
// a macro the library's header wants defined before any include.
extern "C" int __cdecl rand_s(unsigned int* value);

namespace gui {

namespace {

WPARAM make_secret() {
    unsigned int high = 0;
    unsigned int low = 0;
    (void)rand_s(&high);
    (void)rand_s(&low);
    return ((static_cast<WPARAM>(high) << 32) | low) ^ GetTickCount64();
}

}  // namespace

WindowThreadCalls::WindowThreadCalls(HWND window, const wchar_t* name)
    : window_(window),
      thread_(GetWindowThreadProcessId(window, nullptr)),
      message_(RegisterWindowMessageW(name)),
      secret_(make_secret()) {}

std::optional<LRESULT> WindowThreadCalls::handle(UINT message, WPARAM wparam, LPARAM lparam) const {
    if (message_ == 0 || message != message_) return std::nullopt;
    if (wparam == secret_) {
        auto* call = reinterpret_cast<Call*>(lparam);
        call->result = call->run(call->f);
    }
    return 0;
}

}  // namespace gui
