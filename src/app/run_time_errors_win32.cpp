// The run-time library reports its own errors (a container asked to grow past its limit, an
// index out of range, a lock or thread the system refused, an empty function called) by
// throwing, through the functions below. None is one the program could recover from: each
// would reach the edge of a thread and end the program there (base/guard.h). The executable's
// own versions end it at once, with the same message, so that the library's versions, and the
// family of exception classes and the second string implementation they bring along, are never
// linked. Running out of memory still throws std::bad_alloc: a few places get by without what
// they were making.

#include <cstdarg>
#include <cstddef>
#include <new>
#include <stdexcept>

#include "base/process.h"

namespace std {

void __throw_bad_alloc() {
    throw bad_alloc();
}

void __throw_bad_array_new_length() {
    throw bad_alloc();
}

void __throw_bad_exception() {
    fatal_internal_error("std::bad_exception");
}

void __throw_bad_cast() {
    fatal_internal_error("std::bad_cast");
}

void __throw_bad_typeid() {
    fatal_internal_error("std::bad_typeid");
}

void __throw_bad_function_call() {
    fatal_internal_error("bad_function_call");
}

void __throw_logic_error(const char* what) {
    fatal_internal_error(what);
}

void __throw_domain_error(const char* what) {
    fatal_internal_error(what);
}

void __throw_invalid_argument(const char* what) {
    fatal_internal_error(what);
}

void __throw_length_error(const char* what) {
    fatal_internal_error(what);
}

void __throw_out_of_range(const char* what) {
    fatal_internal_error(what);
}

// The message with its values in place: the library's own formats use only "%s", "%zu" and
// "%%".
void __throw_out_of_range_fmt(const char* format, ...) {
    char text[512];
    std::size_t length = 0;
    const auto put = [&](char c) {
        if (length + 1 < sizeof text) text[length++] = c;
    };
    std::va_list values;
    va_start(values, format);
    for (const char* f = format; *f != '\0'; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            for (const char* v = va_arg(values, const char*); *v != '\0'; ++v) put(*v);
            ++f;
        } else if (f[0] == '%' && f[1] == 'z' && f[2] == 'u') {
            char digits[24];
            int count = 0;
            for (std::size_t v = va_arg(values, std::size_t); count == 0 || v != 0; v /= 10) {
                digits[count++] = static_cast<char>('0' + v % 10);
            }
            while (count > 0) put(digits[--count]);
            f += 2;
        } else if (f[0] == '%' && f[1] == '%') {
            put('%');
            ++f;
        } else {
            put(*f);
        }
    }
    va_end(values);
    text[length] = '\0';
    fatal_internal_error(text);
}

void __throw_runtime_error(const char* what) {
    fatal_internal_error(what);
}

void __throw_range_error(const char* what) {
    fatal_internal_error(what);
}

void __throw_overflow_error(const char* what) {
    fatal_internal_error(what);
}

void __throw_underflow_error(const char* what) {
    fatal_internal_error(what);
}

void __throw_system_error(int) {
    fatal_internal_error("the system refused a thread or a lock");
}

}  // namespace std
