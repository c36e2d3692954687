#pragma once
// The names by which the program and its main window are known to the system and to a second
// copy of the program.

// The title of the main window, constant for the whole run.
inline constexpr const char* main_window_title = "Tenebryx";
