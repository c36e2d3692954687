#include "base/guard.h"

#include <exception>

const char* describe_current_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}
