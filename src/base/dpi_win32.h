#pragma once
// The DPI the system, a window or a monitor draws at, where the running system can tell (the
// per-window and per-monitor functions are newer than some systems the program runs on), else
// the screen's. Included only by *_win32.cpp files.

#include <windows.h>

#include "base/handles_win32.h"
#include "base/system_library.h"

// The DPI at 100 % scale.
inline constexpr UINT standard_dpi = 96;

inline UINT screen_dpi() {
    const WindowDc screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : standard_dpi;
}

inline UINT system_dpi() {
    static const auto get =
        SystemLibrary::load(L"user32.dll").function<UINT(WINAPI*)()>("GetDpiForSystem");
    return get ? get() : screen_dpi();
}

inline UINT window_dpi(HWND window) {
    static const auto get =
        SystemLibrary::load(L"user32.dll").function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    const UINT dpi = get ? get(window) : 0;
    return dpi > 0 ? dpi : system_dpi();
}

// The monitor's effective DPI (what the user's scale setting makes of it).
inline UINT monitor_dpi(HMONITOR monitor) {
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    constexpr int effective_dpi = 0;
    static const auto get =
        SystemLibrary::load(L"shcore.dll").function<GetDpiForMonitorFn>("GetDpiForMonitor");
    UINT x = 0;
    UINT y = 0;
    if (get && SUCCEEDED(get(monitor, effective_dpi, &x, &y)) && x > 0) return x;
    return screen_dpi();
}
