#pragma once
// Decimal numbers in text, read and written exactly (the settings file's levels, a level a
// screen reader sets, a place's degrees), from the exact binary value.
//
// The text read is the plain decimal form: an optional '-', digits with an optional '.' and
// fraction (at least one digit in all), and an optional exponent ("e" or "E", an optional sign,
// digits). Nothing else: no white space, no '+' in front, no hexadecimal, no "inf" or "nan".

#include <optional>
#include <string>
#include <string_view>

// The value nearest to the text; none when the text is not of that form or its value lies
// beyond the type's range (or is too small for it, but not zero).
[[nodiscard]] std::optional<float> read_float(std::string_view text);
[[nodiscard]] std::optional<double> read_double(std::string_view text);

// The shortest text that reads back as exactly this value (of two as short, the nearer), plain
// ("12.5", "40") or with an exponent ("1e-05"), whichever is shorter, plain when both are as
// long. Empty for infinity and NaN.
[[nodiscard]] std::string shortest_text(float value);

// `value` with `decimals` digits after the point (none, and no point, at 0), rounded from its
// exact binary value half to even: "48.8566", "-0.0000", "10.0000" for 9.99995; "inf", "nan"
// with their sign.
[[nodiscard]] std::string fixed_text(double value, int decimals);
