// A program of the tests' own with one window, for the rules about the program in front:
//   front_window          a plain window, brought to the front
//   front_window full     a window that covers the primary monitor, as a game or a video does
// It runs until its window is closed. Brought to the front, it tells of it as Windows does
// (EVENT_SYSTEM_FOREGROUND), which Wine 8 does not do itself.
#include <windows.h>

#include <cwchar>

namespace {

LRESULT CALLBACK front_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE) {
        NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF);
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
        full ? CreateWindowExW(0, window_class.lpszClassName, L"Front window", WS_POPUP | WS_VISIBLE, 0, 0,
                               width, height, nullptr, nullptr, instance, nullptr)
             : CreateWindowExW(0, window_class.lpszClassName, L"Front window",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 300, 200, nullptr, nullptr,
                               instance, nullptr);
    if (!window) return 1;
    SetForegroundWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
