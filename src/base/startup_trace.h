#pragma once
// Moments of the start-up, for measuring where its time goes. Only when the environment
// variable TENEBRYX_STARTUP_TRACE names a file does each moment add a line to it: the system
// time (100 ns units since 1601, as Windows counts it, so another process can compare it with
// the moment it started this one) and the moment's name. Without the variable a mark costs one
// test of a flag. bench/startup_bench_win32.cpp reads the file.

#include <string_view>

void mark_startup(std::string_view moment) noexcept;
