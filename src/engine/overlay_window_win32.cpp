#include <windows.h>

#include "base/handles_win32.h"
#include "base/window_class_win32.h"
#include "engine/overlay_capture.h"
#include "engine/overlay_window.h"

#ifndef WDA_EXCLUDEFROMCAPTURE
#define WDA_EXCLUDEFROMCAPTURE 0x00000011
#endif

namespace {

constexpr DWORD overlay_ex_style =
    WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
static_assert(overlay_ex_style == 0x080800A8);

COLORREF background_colour(OverlayKind kind) {
    const Rgb c = overlay_colour(kind);
    return RGB(c.red, c.green, c.blue);
}

UINT show_flags(OverlayKind kind) {
    return kind == OverlayKind::Dimming
               ? SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOSENDCHANGING
               : SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
}

RECT virtual_screen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace

const wchar_t* overlay_class_name(OverlayKind kind) {
    return kind == OverlayKind::Dimming ? L"PureGdiOverlay" : L"WarmthOverlay";
}

std::unique_ptr<OverlayWindow> OverlayWindow::create(OverlayKind kind,
                                                     std::optional<ScreenRect> area) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassLook look;
    look.style = CS_HREDRAW | CS_VREDRAW;
    look.arrow_cursor = true;
    look.background = background_colour(kind);
    (void)register_window_class(overlay_class_name(kind), DefWindowProcW, look);

    const RECT screen =
        area ? RECT{area->left, area->top, area->right, area->bottom} : virtual_screen();
    const HWND window =
        CreateWindowExW(overlay_ex_style, overlay_class_name(kind), nullptr, WS_POPUP, screen.left,
                        screen.top, screen.right - screen.left, screen.bottom - screen.top, nullptr,
                        nullptr, instance, nullptr);

    bool excluded = false;
    if (window && kind == OverlayKind::Dimming) {
        excluded = SetWindowDisplayAffinity(window, WDA_EXCLUDEFROMCAPTURE) != FALSE;
    }
    // Left hidden: a shown window holds a surface as large as what it covers (under Wine an X
    // surface, kept even after the window is hidden again), which a window that is never
    // needed should not cost.
    if (window) SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
    return std::make_unique<OverlayWindow>(window, kind, excluded);
}

OverlayWindow::~OverlayWindow() {
    if (handle_) DestroyWindow(static_cast<HWND>(handle_));
}

void OverlayWindow::show_with_alpha(std::uint8_t alpha) {
    const HWND window = static_cast<HWND>(handle_);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, show_flags(kind_));
}

void OverlayWindow::hide() {
    ShowWindow(static_cast<HWND>(handle_), SW_HIDE);
}

void OverlayWindow::cover(const ScreenRect& area) {
    const HWND window = static_cast<HWND>(handle_);
    RECT now{};
    if (!window || !GetWindowRect(window, &now)) return;
    const RECT wanted{area.left, area.top, area.right, area.bottom};
    if (EqualRect(&now, &wanted)) return;
    SetWindowPos(window, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                 wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

void cover_virtual_screen(void* handle) {
    const HWND window = static_cast<HWND>(handle);
    RECT now{};
    if (!window || !GetWindowRect(window, &now)) return;
    const RECT screen = virtual_screen();
    if (EqualRect(&now, &screen)) return;
    SetWindowPos(window, nullptr, screen.left, screen.top, screen.right - screen.left,
                 screen.bottom - screen.top, SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}
