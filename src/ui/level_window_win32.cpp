#include <windows.h>

#include <cmath>

#include "base/dpi_win32.h"
#include "base/guard.h"
#include "base/handles_win32.h"
#include "base/window_class_win32.h"
#include "gui/gdi_canvas.h"
#include "gui/system_look.h"
#include "ui/level_window.h"
#include "ui/style.h"

#ifndef WDA_EXCLUDEFROMCAPTURE
#define WDA_EXCLUDEFROMCAPTURE 0x00000011
#endif

namespace {

constexpr wchar_t class_name[] = L"TenebryxLevel";
// Never focused, never in the taskbar or Alt+Tab, clicks go through, above other windows.
constexpr DWORD level_ex_style =
    WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TOPMOST;
// A little of the picture beneath shows through.
constexpr BYTE level_alpha = 235;
constexpr UINT_PTR hide_timer = 1;

using UniqueRegion = UniqueOf<handle_traits::Gdi<HRGN>>;

LRESULT CALLBACK level_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace

struct LevelWindow::Impl {
    HWND window = nullptr;
    std::shared_ptr<CaptureHoles> holes;
    std::chrono::milliseconds duration{};
    bool excluded = false;
    bool hole_set = false;
    RECT place{};  // where the window was last shown, in screen pixels
    std::unique_ptr<gui::GdiCanvas> canvas;

    void hide() {
        KillTimer(window, hide_timer);
        ShowWindow(window, SW_HIDE);
        // Only once the window is off the screen may the sampler look there again.
        clear_hole();
        // Nothing of it is kept between shows: each draws its own picture.
        canvas.reset();
    }

    void clear_hole() {
        if (!hole_set) return;
        holes->set(std::nullopt);
        hole_set = false;
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT paint{};
                const HDC dc = BeginPaint(window, &paint);
                if (dc && canvas) canvas->blit_to(dc);
                EndPaint(window, &paint);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;  // the picture covers the whole window
            case WM_TIMER:
                if (wparam == hide_timer) {
                    hide();
                    return 0;
                }
                break;
            case WM_MOUSEACTIVATE:
                return MA_NOACTIVATE;
            case WM_NCHITTEST:
                return HTTRANSPARENT;
            default:
                break;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
};

namespace {

LRESULT CALLBACK level_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&]() -> LRESULT {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* impl = reinterpret_cast<LevelWindow::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!impl || !impl->window) return DefWindowProcW(window, message, wparam, lparam);
        return impl->handle(message, wparam, lparam);
    });
}

}  // namespace

LevelWindow::LevelWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<LevelWindow> LevelWindow::create(std::shared_ptr<CaptureHoles> holes,
                                                 std::chrono::milliseconds duration) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WindowClassLook look;
    look.arrow_cursor = true;
    (void)register_window_class(class_name, level_proc, look);

    auto impl = std::make_unique<Impl>();
    impl->holes = std::move(holes);
    impl->duration = duration;
    const HWND window = CreateWindowExW(level_ex_style, class_name, L"", WS_POPUP, 0, 0, 1, 1,
                                        nullptr, nullptr, instance, impl.get());
    if (!window) return nullptr;
    impl->window = window;
    impl->excluded = SetWindowDisplayAffinity(window, WDA_EXCLUDEFROMCAPTURE) != FALSE;
    SetLayeredWindowAttributes(window, 0, level_alpha, LWA_ALPHA);
    return std::make_unique<LevelWindow>(std::move(impl));
}

LevelWindow::~LevelWindow() {
    impl_->clear_hole();
    const HWND window = impl_->window;
    impl_->window = nullptr;  // the procedure leaves the messages of its end to the system
    DestroyWindow(window);
}

void LevelWindow::show(const LevelShown& shown) {
    Impl& w = *impl_;
    POINT pointer{};
    GetCursorPos(&pointer);
    const HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    }
    const RECT work = info.rcWork;

    // The main window's look: its dark theme, or the user's high-contrast colours, and the
    // monitor's scale with the user's text size.
    const gui::SystemLook look = gui::read_system_look();
    const gui::Theme theme = look.high_contrast
                                 ? gui::forced_colors(style::dark_theme(), look.colors)
                                 : style::dark_theme();
    const float scale = static_cast<float>(monitor_dpi(monitor)) /
                        static_cast<float>(standard_dpi) * look.text_scale;
    const LevelPicture picture = level_picture(shown, theme, gui::GdiCanvas(1, 1, scale));
    const int width = static_cast<int>(std::lround(picture.size.width * scale));
    const int height = static_cast<int>(std::lround(picture.size.height * scale));
    auto canvas = std::make_unique<gui::GdiCanvas>(width, height, scale);
    canvas->draw(picture.draw);
    w.canvas = std::move(canvas);

    const int left = work.left + (work.right - work.left - width) / 2;
    const int top =
        work.bottom - height - static_cast<int>(std::lround(level_above_work_area * scale));
    const RECT place{left, top, left + width, top + height};
    if (!EqualRect(&place, &w.place)) {
        // Off its old place before it shows at the new one, so the hole always covers it.
        if (IsWindowVisible(w.window)) ShowWindow(w.window, SW_HIDE);
        const int diameter = static_cast<int>(std::lround(2.0f * level_corner_radius * scale));
        UniqueRegion region(CreateRoundRectRgn(0, 0, width + 1, height + 1, diameter, diameter));
        if (region && SetWindowRgn(w.window, region.get(), FALSE)) (void)region.release();
        w.place = place;
    }
    if (w.holes && !w.excluded) {
        w.holes->set(ScreenRect{place.left, place.top, place.right, place.bottom});
        w.hole_set = true;
    }
    SetWindowPos(w.window, HWND_TOPMOST, left, top, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    RedrawWindow(w.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // A timer set again starts its time again.
    SetTimer(w.window, hide_timer, static_cast<UINT>(w.duration.count()), nullptr);
}

void LevelWindow::hide() {
    impl_->hide();
}

void* LevelWindow::handle() const {
    return impl_->window;
}

bool LevelWindow::capture_excluded() const {
    return impl_->excluded;
}
