#pragma once
// Registering a window class of this program: included only by *_win32.cpp files.

#include <windows.h>

// Registers a plain class (no icon, cursor or background of its own) for the program's hidden
// and helper windows; a class registered before (by an earlier instance of the same part) is
// fine.
inline bool register_window_class(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = name;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
