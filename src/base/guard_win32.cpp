#include "base/guard.h"

#include <exception>

void call_guarded(void (*call)(void* context), void* context) noexcept {
    try {
        call(context);
    } catch (...) {
        fatal_internal_error(describe_current_exception());
    }
}

extern "C" void tenebryx_terminate() {
    if (std::current_exception()) {
        try {
            throw;
        } catch (...) {
            fatal_internal_error(describe_current_exception());
        }
    }
    fatal_internal_error("the run-time library ended the program");
}

void end_terminate_through_fatal_error() {
    std::set_terminate(tenebryx_terminate);
}
