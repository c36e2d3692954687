/*
 * Checks `whole_text` and `hex_text` against `snprintf` with zero padding, so the C library
 * supplies the expected text and the tables hold only values and widths. Both sides get the same
 * value and width in each case.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "base/number_text.h"

namespace {

// The two overloads are chosen by the value's signedness, and the format must agree with it: "lld"
// here, "llX" or "llx" below. The buffer holds the widest case, 25 characters and the terminator.
std::string printed(const char* format, int width, long long value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, width, value);
    return buffer;
}

std::string printed(const char* format, int width, unsigned long long value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, width, value);
    return buffer;
}

}  // namespace

TEST(NumberText, WholeNumbersAreWhatTheCLibraryPrints) {
    struct Case {
        long long value;
        int width;
    };
    // Widths met, widths too small for the digits, and negative values, whose sign counts in
    // the width ("-5" at 2, "-05" at 3).
    const Case cases[] = {{0, 1},         {0, 2},        {7, 2},         {59, 2},        {2027, 4},
                          {999, 4},       {5, 4},        {100, 1},       {40, 0},        {123, 2},
                          {LLONG_MAX, 1}, {-1, 1},       {-5, 2},        {-5, 3},        {-5, 4},
                          {-123, 2},      {INT_MIN, 12}, {LLONG_MIN, 1}, {LLONG_MIN, 25}};
    for (const Case& c : cases) {
        EXPECT_EQ(whole_text(c.value, c.width), printed("%0*lld", c.width, c.value))
            << c.value << " at width " << c.width;
    }
}

// The width is a minimum, not a limit: 0x12345 at 4 digits keeps all five, while 0x2A at 8 becomes
// "0000002A".
TEST(NumberText, HexadecimalIsWhatTheCLibraryPrints) {
    struct Case {
        unsigned long long value;
        int digits;
    };
    // Digits met, and too few for the value.
    const Case cases[] = {{0, 1},          {0, 4},          {0xAB, 2},
                          {0x1F, 4},       {0xBEEF, 4},     {0x2A, 8},
                          {0xFFFFFFFF, 8}, {0xFEDCBA98, 8}, {0x8000000000000000, 20},
                          {0x12345, 4},    {ULLONG_MAX, 1}};
    for (const Case& c : cases) {
        // Without a third argument the digits are upper case.
        EXPECT_EQ(hex_text(c.value, c.digits), printed("%0*llX", c.digits, c.value)) << c.value;
        EXPECT_EQ(hex_text(c.value, c.digits, HexDigits::Lower),
                  printed("%0*llx", c.digits, c.value))
            << c.value;
    }
}
