#pragma once
// Registering a window class of this program: included only by *_win32.cpp files.

#include <windows.h>

#include <optional>

// What a class gives its windows beyond its procedure; by default nothing (the program's
// hidden and helper windows).
struct WindowClassLook {
    UINT style = 0;
    bool arrow_cursor = false;
    // A solid background of this colour, painted by the system.
    std::optional<COLORREF> background;
};

// Registers a class of the program; a class registered before (by an earlier window of the
// same part) is fine. False, with the system's error, when it cannot be registered.
inline bool register_window_class(const wchar_t* name, WNDPROC procedure,
                                  const WindowClassLook& look = {}) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = look.style;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = look.arrow_cursor ? LoadCursorW(nullptr, IDC_ARROW) : nullptr;
    // The class keeps its brush for the life of the process.
    window_class.hbrBackground = look.background ? CreateSolidBrush(*look.background) : nullptr;
    window_class.lpszClassName = name;
    if (RegisterClassExW(&window_class) != 0) return true;
    const DWORD error = GetLastError();
    if (window_class.hbrBackground) DeleteObject(window_class.hbrBackground);
    SetLastError(error);
    return error == ERROR_CLASS_ALREADY_EXISTS;
}
