#pragma once
// The edges where the system calls our code: a thread's entry, a window procedure, an
// enumeration callback. No exception may cross them (unwinding through the system's frames is
// undefined), so each runs its body through `run_guarded`, and whatever escapes the body ends
// the program there, with a message (fatal_internal_error).
//
//     LRESULT CALLBACK window_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
//         return run_guarded([&] { return handle(w, m, wp, lp); });
//     }

#include <type_traits>

#include "base/process.h"

// What the exception being handled says: what() for a standard exception, else that it is
// of another type. Only inside a catch block; the text lives as long as the exception.
[[nodiscard]] const char* describe_current_exception() noexcept;

// Calls `call(context)`; whatever escapes it ends the program (fatal_internal_error). The one
// place that catches, so that the code it calls is built without clean-up paths (nothing
// between the throw and here needs to clean up: the program ends).
void call_guarded(void (*call)(void* context), void* context) noexcept;

template <class Body>
auto run_guarded(Body&& body) noexcept -> decltype(body()) {
    using Value = decltype(body());
    if constexpr (std::is_void_v<Value>) {
        call_guarded([](void* b) { (*static_cast<std::remove_reference_t<Body>*>(b))(); },
                     static_cast<void*>(&body));
    } else {
        struct Call {
            std::remove_reference_t<Body>* body;
            Value value;
        } call{&body, Value{}};
        call_guarded(
            [](void* c) {
                auto* const k = static_cast<Call*>(c);
                k->value = (*k->body)();
            },
            &call);
        return call.value;
    }
}

// Makes std::terminate (an exception that nothing caught, a noexcept broken) end the program
// through fatal_internal_error too, instead of the run-time library's abort.
void end_terminate_through_fatal_error();

// The handler end_terminate_through_fatal_error installs. The executable's link also makes it
// the run-time library's default handler, so that library's own verbose handler (and the
// name demangler it brings along) is never linked.
extern "C" [[noreturn]] void tenebryx_terminate();
