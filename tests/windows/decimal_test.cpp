// The decimal conversions as the Windows build makes them, against its own C library's printing:
// the same checks as the native unit test.
#include "unit/decimal_test.cpp"
