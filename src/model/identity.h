#pragma once
// The names by which the program and its main window are known to the system and to a second
// copy of the program.

// The title of the main window, constant for the whole run.
inline constexpr const char* main_window_title = "Tenebryx";

// The main window's class: with the process, the key by which the program finds its own main
// window, and a second copy the first copy's.
inline constexpr const char* main_window_class = "TenebryxWindow";
