#pragma once
// Whole numbers in text: in decimal, zero-padded to a width, and in hexadecimal with a number
// of digits. Written here rather than through the C library's formatted printing, whose
// floating-point machinery every use of it would bring into the executable.

#include <string>

// `value` in decimal, with zeros after the sign up to `width` characters in all, the sign
// included ("-5" at width 3 is "-05"); longer when it needs more.
[[nodiscard]] std::string whole_text(long long value, int width = 1);

enum class HexDigits { Upper, Lower };

// `value` in hexadecimal, with leading zeros up to `digits` digits ("00FF"); longer when it
// needs more. No "0x" in front.
[[nodiscard]] std::string hex_text(unsigned long long value, int digits,
                                   HexDigits letters = HexDigits::Upper);
