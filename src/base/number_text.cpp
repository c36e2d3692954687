#include "base/number_text.h"

namespace {

// The digits of `value` in `base`, the most significant first, after zeros up to `digits`.
std::string digits_of(unsigned long long value, unsigned base, int digits, const char* symbols) {
    char reversed[64];
    int count = 0;
    do {
        reversed[count++] = symbols[value % base];
        value /= base;
    } while (value != 0);
    std::string text(count < digits ? static_cast<std::size_t>(digits - count) : 0, '0');
    while (count > 0) text += reversed[--count];
    return text;
}

}  // namespace

std::string whole_text(long long value, int width) {
    const bool negative = value < 0;
    // The magnitude of the most negative value too, in unsigned arithmetic.
    const unsigned long long magnitude = negative ? 0 - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    std::string text = negative ? "-" : "";
    return text += digits_of(magnitude, 10, negative ? width - 1 : width, "0123456789");
}

std::string hex_text(unsigned long long value, int digits, HexDigits letters) {
    return digits_of(value, 16, digits,
                     letters == HexDigits::Upper ? "0123456789ABCDEF" : "0123456789abcdef");
}
