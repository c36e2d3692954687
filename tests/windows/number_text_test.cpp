// Whole numbers in text as the Windows build makes them, against its own C library's printing:
// the same checks as the native unit test.
#include "unit/number_text_test.cpp"
