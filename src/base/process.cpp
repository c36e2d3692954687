#include "base/process.h"

std::string internal_error_message(std::string_view what) {
    return "Tenebryx stopped because of an internal error: " + std::string(what);
}
