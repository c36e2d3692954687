#include "gui/window_thread_calls_win32.h"

#include <random>

namespace gui {

namespace {

WPARAM make_secret() {
    std::random_device device;
    return (static_cast<WPARAM>(device()) << 32) ^ device() ^ GetTickCount64();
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
