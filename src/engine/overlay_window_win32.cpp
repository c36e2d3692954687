#include <windows.h>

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

}  // namespace

const wchar_t* overlay_class_name(OverlayKind kind) {
    return kind == OverlayKind::Dimming ? L"PureGdiOverlay" : L"WarmthOverlay";
}

std::unique_ptr<OverlayWindow> OverlayWindow::create(OverlayKind kind) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(background_colour(kind));
    wc.lpszClassName = overlay_class_name(kind);
    if (!RegisterClassW(&wc)) {
        // The class exists already (a window of this kind was made before): its brush is not
        // needed.
        DeleteObject(wc.hbrBackground);
    }

    const HWND window = CreateWindowExW(
        overlay_ex_style, overlay_class_name(kind), nullptr, WS_POPUP,
        GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
        nullptr, instance, nullptr);

    bool excluded = false;
    if (window && kind == OverlayKind::Dimming) {
        excluded = SetWindowDisplayAffinity(window, WDA_EXCLUDEFROMCAPTURE) != FALSE;
    }
    // Left hidden: a shown window holds a surface as large as the screen (under Wine an X
    // surface, kept even after the window is hidden again), which a window that is never
    // needed should not cost.
    if (window) SetLayeredWindowAttributes(window, 0, 0, LWA_ALPHA);
    return std::make_unique<OverlayWindow>(window, kind, excluded);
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
