#include <windows.h>

#include "base/handles_win32.h"
#include "support/screen_cover.h"

namespace {

constexpr wchar_t cover_class[] = L"TenebryxTestCover";

LRESULT CALLBACK cover_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_ERASEBKGND: {
            const auto colour = static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA));
            RECT area;
            GetClientRect(window, &area);
            const UniqueBrush brush(CreateSolidBrush(colour));
            FillRect(reinterpret_cast<HDC>(wparam), &area, brush.get());
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

void register_cover_class() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = cover_procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = cover_class;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

COLORREF colorref(Rgb c) {
    return RGB(c.red, c.green, c.blue);
}

}  // namespace

ScreenCover::ScreenCover(int left, int top, int width, int height, Rgb colour) {
    register_cover_class();
    const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                        cover_class, nullptr, WS_POPUP, left, top, width, height,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(colorref(colour)));
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
}

ScreenCover::~ScreenCover() {
    if (window_) DestroyWindow(static_cast<HWND>(window_));
    pump_messages();
}

void ScreenCover::set_colour(Rgb colour) {
    const HWND window = static_cast<HWND>(window_);
    SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(colorref(colour)));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

int primary_width() {
    return GetSystemMetrics(SM_CXSCREEN);
}
int primary_height() {
    return GetSystemMetrics(SM_CYSCREEN);
}

void pump_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

Rgb screen_pixel(int x, int y) {
    const WindowDc screen(nullptr);
    const COLORREF c = GetPixel(screen.get(), x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

bool screen_shows(int left, int top, int width, int height, Rgb colour) {
    const int inset = 2;
    const int points[][2] = {
        {left + width / 2, top + height / 2},
        {left + inset, top + inset},
        {left + width - 1 - inset, top + inset},
        {left + inset, top + height - 1 - inset},
        {left + width - 1 - inset, top + height - 1 - inset},
    };
    for (const auto& p : points) {
        if (!(screen_pixel(p[0], p[1]) == colour)) return false;
    }
    return true;
}
