// A program of the tests' own with one window, for the rules about the program in front:
//   front_window          a plain window
//   front_window full     a window that covers the primary monitor, as a game or a video does
// It runs until its window is closed. When it comes to the front or leaves it, it tells of the
// new window in front as Windows does (EVENT_SYSTEM_FOREGROUND), which Wine 8 does not do.
#include <windows.h>

#include <cwchar>

namespace {

LRESULT CALLBACK front_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ACTIVATE) {
        // Whichever window is in front now: the one that took the front, when this one lost it.
        const HWND front = LOWORD(wparam) != WA_INACTIVE ? window : GetForegroundWindow();
        NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, front ? front : window, OBJID_WINDOW, CHILDID_SELF);
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    const bool full = arguments && std::wcscmp(arguments, L"full") == 0;
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = front_proc;
    window_class.hInstance = instance;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    window_class.lpszClassName = L"TenebryxTestFrontWindow";
    if (!RegisterClassW(&window_class)) return 1;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    const HWND window =
        full ? CreateWindowExW(0, window_class.lpszClassName, L"Front window", WS_POPUP, 0, 0,
                               width, height, nullptr, nullptr, instance, nullptr)
             : CreateWindowExW(0, window_class.lpszClassName, L"Front window", WS_OVERLAPPEDWINDOW,
                               400, 300, 300, 200, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    // Shown without coming to the front: the test alone brings it there (coming to the front
    // by itself, late under load, it could take the front back after the test moved on).
    ShowWindow(window, SW_SHOWNA);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
