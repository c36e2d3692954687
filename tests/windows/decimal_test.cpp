// The decimal conversions as the Windows build makes them (its C library formats the digits):
// the same checks as the native unit test.
#include "unit/decimal_test.cpp"
