#include <windows.h>

#include <optional>

#include <algorithm>
#include <cmath>

#include "base/dpi_win32.h"
#include "base/guard.h"
#include "base/handles_win32.h"
#include "base/startup_trace.h"
#include "base/system_library.h"
#include "base/utf.h"
#include "base/window_class_win32.h"
#include "gui/accessibility_win32.h"
#include "gui/gdi_canvas.h"
#include "gui/host_window.h"
#include "gui/input.h"
#include "gui/layout.h"
#include "gui/system_look.h"

namespace gui {

namespace {

// Posted to the window when another thread left a message in the program's mailbox.
constexpr UINT mail_arrived = WM_APP + 1;

// Not in every SDK's headers: the attribute that asks for the dark title bar (Windows 10
// 20H1 and later; 19 on earlier builds of Windows 10).
constexpr DWORD dwm_use_immersive_dark_mode = 20;
constexpr DWORD dwm_use_immersive_dark_mode_before_20h1 = 19;

// A function the running system may not have, looked up by name.
template <typename Function>
Function system_function(const wchar_t* module, const char* name) {
    return SystemLibrary::load(module).function<Function>(name);
}

using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

DWORD window_style(const WindowSettings& s) {
    if (s.popup) return WS_POPUP;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    if (s.resizable) style |= WS_THICKFRAME;
    if (s.maximizable) style |= WS_MAXIMIZEBOX;
    return style;
}

// The outer size of a window whose client area is `client` physical pixels at `dpi`.
SIZE outer_size(SIZE client, DWORD style, UINT dpi) {
    RECT r{0, 0, client.cx, client.cy};
    if (auto f = system_function<AdjustWindowRectExForDpiFn>(L"user32.dll",
                                                             "AdjustWindowRectExForDpi")) {
        f(&r, style, FALSE, 0, dpi);
    } else {
        AdjustWindowRectEx(&r, style, FALSE, 0);
    }
    return {r.right - r.left, r.bottom - r.top};
}

// The work area of the monitor a window (or a rectangle it is about to take) is on.
RECT work_area(HWND window, const RECT* position) {
    HMONITOR monitor = nullptr;
    if (position) {
        monitor = MonitorFromRect(position, MONITOR_DEFAULTTONEAREST);
    } else if (window) {
        monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    } else {
        monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);  // where a new window opens
    }
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return {};
    return info.rcWork;
}

// The largest client area that work area holds once the frame is around it.
Size client_room(const RECT& work, DWORD style, UINT dpi) {
    const SIZE frame = outer_size({0, 0}, style, dpi);
    return {static_cast<float>(work.right - work.left - frame.cx),
            static_cast<float>(work.bottom - work.top - frame.cy)};
}

// Sets the outer size so that the client area is exactly `client` physical pixels, correcting
// for any difference between the computed frame and the one the system drew.
void fit_client(HWND window, SIZE client, DWORD style, UINT dpi, const RECT* position) {
    const SIZE outer = outer_size(client, style, dpi);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (position ? 0 : SWP_NOMOVE);
    const int x = position ? position->left : 0;
    const int y = position ? position->top : 0;
    SetWindowPos(window, nullptr, x, y, outer.cx, outer.cy, flags);
    RECT now{};
    GetClientRect(window, &now);
    const LONG dw = client.cx - (now.right - now.left);
    const LONG dh = client.cy - (now.bottom - now.top);
    if (dw != 0 || dh != 0) {
        SetWindowPos(window, nullptr, 0, 0, outer.cx + dw, outer.cy + dh,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

// Moves a window that grew past the edge of the work area back inside it, as far as it fits.
void keep_in(HWND window, const RECT& work) {
    RECT r{};
    if (IsRectEmpty(&work) || !GetWindowRect(window, &r)) return;
    LONG x = r.left;
    LONG y = r.top;
    if (r.right > work.right) x -= r.right - work.right;
    if (r.bottom > work.bottom) y -= r.bottom - work.bottom;
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    if (x != r.left || y != r.top) {
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    }
}

std::string last_error_text(const char* what) {
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

bool held(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

KeyChord chord_of(WPARAM vk) {
    return {static_cast<unsigned>(vk), held(VK_CONTROL), held(VK_MENU), held(VK_SHIFT),
            held(VK_LWIN) || held(VK_RWIN)};
}

std::optional<Key> key_of(WPARAM vk) {
    switch (vk) {
        case VK_TAB:
            return Key::Tab;
        case VK_SPACE:
            return Key::Space;
        case VK_RETURN:
            return Key::Enter;
        case VK_LEFT:
            return Key::Left;
        case VK_RIGHT:
            return Key::Right;
        case VK_UP:
            return Key::Up;
        case VK_DOWN:
            return Key::Down;
        case VK_PRIOR:
            return Key::PageUp;
        case VK_NEXT:
            return Key::PageDown;
        case VK_HOME:
            return Key::Home;
        case VK_END:
            return Key::End;
        default:
            return std::nullopt;
    }
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace

// What the accessibility server reads and does, answered by the window (defined after Impl).
struct AccessibleHost final : AccessibleWindow {
    HostWindow::Impl& w;
    explicit AccessibleHost(HostWindow::Impl& impl) : w(impl) {}
    [[nodiscard]] void* handle() const override;
    [[nodiscard]] const Element& root() const override;
    [[nodiscard]] const LayoutNode& layout() const override;
    [[nodiscard]] float scale() const override;
    [[nodiscard]] float scroll_offset() const override;
    [[nodiscard]] Size view_size() const override;
    [[nodiscard]] int focused_control() const override;
    void focus(int control) override;
    void act(int control, float value) override;
};

struct HostWindow::Impl {
    WindowSettings settings;
    ProgramCore& program;
    HWND window = nullptr;
    DWORD style = 0;
    UINT dpi = standard_dpi;
    std::unique_ptr<GdiCanvas> canvas;
    Element root;
    LayoutNode layout;
    std::vector<Control> controls;
    Interaction interaction;
    DrawList frame;
    bool tracking_leave = false;
    // The program took the last key pressed: the character it makes is not the window's
    // either (Alt with a letter would otherwise ring the system's bell).
    bool key_taken = false;
    // Where the last move put the pointer, in logical pixels; a drag checks it against where
    // the pointer really is.
    Point last_move{};

    // A pop-up's hook that sees presses outside it; held only while it shows.
    UniqueHook outside_hook;
    // A pop-up being hidden by the program: the loss of activation that follows is not a
    // request to close.
    bool hiding = false;

    SystemLook look;
    Size view;  // the part of the content the client area shows, in logical pixels
    // Assistive technology's view of the window.
    AccessibleHost accessible{*this};
    std::unique_ptr<AccessibilityServer> accessibility;

    Impl(const WindowSettings& s, ProgramCore& p) : settings(s), program(p) {}

    // Logical to physical pixels: the monitor's DPI and the user's text size together.
    [[nodiscard]] float scale() const {
        return static_cast<float>(dpi) / static_cast<float>(standard_dpi) * look.text_scale;
    }

    [[nodiscard]] SystemLook read_look() const {
        return settings.system_look ? settings.system_look() : read_system_look();
    }

    // The client area for the window's size at the current scale, as much of it as the work
    // area holds.
    [[nodiscard]] SIZE wanted_client(const RECT& work) const {
        const Size px = client_size(settings.size, scale(), client_room(work, style, dpi));
        return {static_cast<LONG>(px.width), static_cast<LONG>(px.height)};
    }

    bool make_canvas() {
        RECT client{};
        GetClientRect(window, &client);
        const int w = client.right - client.left;
        const int h = client.bottom - client.top;
        auto next = std::make_unique<GdiCanvas>(w, h, scale());
        if (!next->valid()) return false;
        canvas = std::move(next);
        view = view_size({static_cast<float>(w), static_cast<float>(h)}, scale());
        return true;
    }

    [[nodiscard]] Theme theme() const {
        return look.high_contrast ? forced_colors(program.theme(), look.colors) : program.theme();
    }

    void refresh() {
        if (!canvas) return;
        controls.clear();
        root = program.build();
        const Theme theme = this->theme();
        layout = gui::layout(root, view, *canvas, theme.default_text_size);
        controls = collect_controls(root, layout);
        settle(interaction, controls.size());
        fit_scroll(interaction, {view.height, content_height(layout)});
        frame = paint(root, layout, interaction, theme, view, *canvas);
        // A window that shows nothing draws when it is shown again, from the list.
        if (IsWindowVisible(window) && !IsIconic(window)) {
            canvas->draw(frame);
        } else {
            canvas->release_pixels();
        }
        InvalidateRect(window, nullptr, FALSE);
        if (accessibility) accessibility->refreshed();
    }

    // A control acted on by assistive technology: the same path a click or key takes, an
    // activation of the control's handler that the program turns into its message.
    void act(int control, float value) {
        if (control < 0 || control >= static_cast<int>(controls.size())) return;
        const Activation activation{controls[static_cast<std::size_t>(control)].element->handler,
                                    value};
        program.activate(activation);
        refresh();
    }

    void focus(int control) {
        if (GetFocus() != window) SetFocus(window);
        focus_control(interaction, control, controls);
        refresh();
    }

    // A pop-up's corners, rounded at the current scale.
    void round_corners() {
        if (settings.corner_radius <= 0.0f) return;
        RECT r{};
        GetWindowRect(window, &r);
        const int diameter = static_cast<int>(std::lround(2.0f * settings.corner_radius * scale()));
        // The system owns the region once set.
        SetWindowRgn(window,
                     CreateRoundRectRgn(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, diameter,
                                        diameter),
                     TRUE);
    }

    void pop_up(int left, int top, int width, int height, int focus_at) {
        SetWindowPos(window, HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE);
        const UINT now = window_dpi(window);
        if (now != dpi) dpi = now;
        round_corners();
        if (!make_canvas()) return;
        interaction = {};
        refresh();  // builds the tree (hidden: no pixels yet)
        if (focus_at >= 0) focus_control(interaction, focus_at, controls);
        frame = paint(root, layout, interaction, theme(), view, *canvas);
        // Drawn as it shows, then in front with the keyboard.
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        SetForegroundWindow(window);
        SetFocus(window);
        watch_outside(true);
        if (accessibility) accessibility->refreshed();
    }

    void hide() {
        watch_outside(false);
        if (!IsWindowVisible(window)) return;
        KillTimer(window, drag_follow_timer);
        if (GetCapture() == window) ReleaseCapture();
        hiding = true;
        ShowWindow(window, SW_HIDE);
        hiding = false;
        interaction = {};
        refresh();  // hidden: the pixels go
    }

    void watch_outside(bool on);

    void on_event(const Event& event) {
        const Reaction reaction = handle_event(interaction, event, controls);
        for (const Activation& activation : reaction.activations) program.activate(activation);
        if (!reaction.activations.empty() || reaction.redraw) refresh();
    }

    // Wheel turns in lines, as the user set them for every program (a page when so set).
    float wheel_lines(WPARAM wparam) const {
        const float notches =
            static_cast<float>(GET_WHEEL_DELTA_WPARAM(wparam)) / static_cast<float>(WHEEL_DELTA);
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        if (lines == WHEEL_PAGESCROLL) return notches * view.height / scroll_line;
        return notches * static_cast<float>(lines);
    }

    Point logical(LPARAM lparam) const {
        const auto x = static_cast<short>(LOWORD(lparam));
        const auto y = static_cast<short>(HIWORD(lparam));
        return {static_cast<float>(x) / scale(), static_cast<float>(y) / scale()};
    }

    // Where a move puts the pointer. While the button is held on a slider, where the pointer
    // really is: a move that arrives while the last one is being taken in can be merged into
    // it (Wine does so) and is then lost, which would leave the slider short of the pointer
    // until the next move. A move another program sends, without the button, keeps its point.
    Point moved_to(LPARAM lparam) const {
        if (const auto p = dragged_pointer()) return *p;
        return logical(lparam);
    }

    // Where the pointer is while the button holds a slider; none otherwise.
    std::optional<Point> dragged_pointer() const {
        POINT p{};
        if (interaction.dragging >= 0 && (GetKeyState(VK_LBUTTON) & 0x8000) != 0 &&
            GetCursorPos(&p) && ScreenToClient(window, &p)) {
            return Point{static_cast<float>(p.x) / scale(), static_cast<float>(p.y) / scale()};
        }
        return std::nullopt;
    }

    // A move merged into the one being taken in leaves no message at all: while a slider is
    // held, a short timer looks where the pointer is and moves the slider there when it went
    // elsewhere. The timer runs only during a drag.
    static constexpr UINT_PTR drag_follow_timer = 1;
    static constexpr UINT drag_follow_ms = 40;
    void follow_drag() {
        if (interaction.dragging < 0) {
            KillTimer(window, drag_follow_timer);
            return;
        }
        const auto p = dragged_pointer();
        if (!p || (p->x == last_move.x && p->y == last_move.y)) return;
        last_move = *p;
        on_event(PointerMoved{*p});
    }

    // The window moved to a monitor of another DPI (or the user changed the scale): keep the
    // same logical size at the system's suggested place, and draw at the new scale.
    void on_dpi_changed(UINT new_dpi, const RECT& suggested) {
        dpi = new_dpi > 0 ? new_dpi : standard_dpi;
        fit_client(window, wanted_client(work_area(window, &suggested)), style, dpi, &suggested);
        if (settings.set_icons) settings.set_icons(window);
        round_corners();
        if (make_canvas()) refresh();
    }

    // High contrast went on or off, its colours or the text size changed: draw in the new
    // colours, and at a new text size grow or shrink as a change of DPI would.
    void on_look_changed() {
        const SystemLook next = read_look();
        if (next == look) return;
        const bool rescale = next.text_scale != look.text_scale;
        look = next;
        if (rescale) {
            const RECT work = work_area(window, nullptr);
            fit_client(window, wanted_client(work), style, dpi, nullptr);
            keep_in(window, work);
            if (!make_canvas()) return;
        }
        refresh();
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        if (accessibility) {
            if (const auto result = accessibility->handle(message, wparam, lparam)) return *result;
        }
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(window, &ps);
                if (canvas) {
                    // Drawn by refresh() just before, or again from its list when the
                    // window is only shown or uncovered; the pixels go once shown.
                    if (!canvas->has_pixels()) canvas->draw(frame);
                    canvas->blit_to(dc);
                    canvas->release_pixels();
                }
                EndPaint(window, &ps);
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;  // the blit covers everything: no flash of background
            case WM_MOUSEMOVE:
                if (!tracking_leave) {
                    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
                    tracking_leave = TrackMouseEvent(&track) != FALSE;
                }
                last_move = moved_to(lparam);
                on_event(PointerMoved{last_move});
                return 0;
            case WM_MOUSELEAVE:
                tracking_leave = false;
                on_event(PointerLeft{});
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:   // the second press of a quick pair is a press like any other
                SetCapture(window);  // a slider keeps following the pointer outside the window
                last_move = logical(lparam);
                on_event(PointerPressed{last_move});
                if (interaction.dragging >= 0) {
                    SetTimer(window, drag_follow_timer, drag_follow_ms, nullptr);
                }
                return 0;
            case WM_TIMER:
                if (wparam != drag_follow_timer) break;
                follow_drag();
                return 0;
            case WM_LBUTTONUP:
                KillTimer(window, drag_follow_timer);
                on_event(PointerReleased{logical(lparam)});
                // After the release is handled: letting go of the capture reports a capture
                // change, which must not cancel this press.
                if (GetCapture() == window) ReleaseCapture();
                return 0;
            case WM_CAPTURECHANGED:
                // Someone else took the pointer mid-drag: the next button-up will not come here.
                if (reinterpret_cast<HWND>(lparam) != window) on_event(PointerCancelled{});
                return 0;
            case WM_CANCELMODE:
                if (GetCapture() == window) ReleaseCapture();
                on_event(PointerCancelled{});
                break;
            case WM_MOUSEWHEEL:
                on_event(WheelScrolled{wheel_lines(wparam)});
                return 0;
            case mail_arrived:
                if (program.receive_posted()) refresh();
                return 0;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // The program may want the keys themselves (to record a shortcut) first.
                key_taken = program.key_down(chord_of(wparam));
                if (key_taken) {
                    refresh();
                    return 0;
                }
                if (message == WM_SYSKEYDOWN) break;
                if (const auto key = key_of(wparam)) {
                    on_event(KeyPressed{*key, (GetKeyState(VK_SHIFT) & 0x8000) != 0});
                    return 0;
                }
                break;
            case WM_CHAR:
            case WM_SYSCHAR:
                if (key_taken) {
                    key_taken = false;
                    return 0;
                }
                break;
            case WM_CLOSE:
                // Every close request (title bar, Alt+F4, system menu, taskbar) arrives here;
                // the program decides, and the window is never destroyed by it.
                program.close_requested();
                refresh();
                return 0;
            case WM_ACTIVATE:
                if (settings.popup && LOWORD(wparam) == WA_INACTIVE && !hiding &&
                    IsWindowVisible(window)) {
                    program.close_requested();
                    refresh();
                }
                break;
            case WM_MOUSEACTIVATE:
                if (settings.popup) return MA_ACTIVATE;
                break;
            case WM_DPICHANGED:
                on_dpi_changed(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
                return 0;
            case WM_SETTINGCHANGE:
            case WM_SYSCOLORCHANGE:
                on_look_changed();
                break;
            default:
                break;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
};

void* AccessibleHost::handle() const {
    return w.window;
}
const Element& AccessibleHost::root() const {
    return w.root;
}
const LayoutNode& AccessibleHost::layout() const {
    return w.layout;
}
float AccessibleHost::scale() const {
    return w.scale();
}
float AccessibleHost::scroll_offset() const {
    return w.interaction.scroll;
}
Size AccessibleHost::view_size() const {
    return w.view;
}
int AccessibleHost::focused_control() const {
    return w.interaction.focused;
}
void AccessibleHost::focus(int control) {
    w.focus(control);
}
void AccessibleHost::act(int control, float value) {
    w.act(control, value);
}

namespace {

// The pop-up that shows now, for the hook (which gets no context of its own). One at a time.
HostWindow::Impl* watched_popup = nullptr;

LRESULT CALLBACK outside_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&]() -> LRESULT {
        const bool press = wparam == WM_LBUTTONDOWN || wparam == WM_RBUTTONDOWN ||
                           wparam == WM_MBUTTONDOWN || wparam == WM_XBUTTONDOWN;
        if (code == HC_ACTION && press && watched_popup) {
            const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
            RECT r{};
            if (GetWindowRect(watched_popup->window, &r) && !PtInRect(&r, mouse->pt)) {
                // Answered from the window's own queue, after the hook returns.
                PostMessageW(watched_popup->window, WM_CLOSE, 0, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    });
}

}  // namespace

void HostWindow::Impl::watch_outside(bool on) {
    if (on && !outside_hook) {
        watched_popup = this;
        outside_hook.reset(
            SetWindowsHookExW(WH_MOUSE_LL, outside_hook_proc, GetModuleHandleW(nullptr), 0));
    } else if (!on && outside_hook) {
        outside_hook.reset();
        if (watched_popup == this) watched_popup = nullptr;
    }
}

namespace {

LRESULT dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* impl = static_cast<HostWindow::Impl*>(create->lpCreateParams);
        impl->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
    }
    auto* impl = reinterpret_cast<HostWindow::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!impl) return DefWindowProcW(window, message, wparam, lparam);
    return impl->handle(message, wparam, lparam);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&] { return dispatch(window, message, wparam, lparam); });
}

// dwmapi.dll is not one of the libraries Windows always takes from the system directory:
// imported, it would be looked for beside the executable first.
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

void request_dark_frame(HWND window) {
    static const auto set_attribute =
        system_function<DwmSetWindowAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
    if (!set_attribute) return;
    const BOOL on = TRUE;
    if (FAILED(set_attribute(window, dwm_use_immersive_dark_mode, &on, sizeof(on)))) {
        (void)set_attribute(window, dwm_use_immersive_dark_mode_before_20h1, &on, sizeof(on));
    }
}

}  // namespace

HostWindow::HostWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HostWindow::~HostWindow() {
    if (impl_) impl_->watch_outside(false);
    if (impl_) impl_->accessibility.reset();  // every provider handed out stops answering
    if (impl_ && impl_->window) {
        impl_->program.connect({});
        SetWindowLongPtrW(impl_->window, GWLP_USERDATA, 0);
        DestroyWindow(impl_->window);
    }
}

Result<std::unique_ptr<HostWindow>, std::string> HostWindow::create(const WindowSettings& settings,
                                                                    ProgramCore& program) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (settings.class_name.empty()) return fail(std::string("the window has no class name"));
    const std::wstring class_name = to_wide(settings.class_name);
    WindowClassLook look;
    look.style = CS_DBLCLKS;
    look.arrow_cursor = true;
    if (!register_window_class(class_name.c_str(), window_proc, look)) {
        return fail(last_error_text("cannot register the window class"));
    }

    auto impl = std::make_unique<Impl>(settings, program);
    impl->style = window_style(settings);
    impl->dpi = system_dpi();
    impl->look = impl->read_look();
    const SIZE outer =
        outer_size(impl->wanted_client(work_area(nullptr, nullptr)), impl->style, impl->dpi);
    const std::wstring title = to_wide(settings.title);
    // A pop-up is a tool window (no taskbar button, no Alt+Tab entry) above the others.
    const DWORD ex_style = settings.popup ? WS_EX_TOOLWINDOW | WS_EX_TOPMOST : 0;
    const HWND window =
        CreateWindowExW(ex_style, class_name.c_str(), title.c_str(), impl->style, CW_USEDEFAULT,
                        CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, instance, impl.get());
    if (!window) return fail(last_error_text("cannot create the window"));
    mark_startup("window created");
    std::unique_ptr<HostWindow> host(new HostWindow(std::move(impl)));
    Impl& w = *host->impl_;
    w.accessibility = std::make_unique<AccessibilityServer>(w.accessible);

    // The monitor the system placed the window on may have another DPI than the system's.
    w.dpi = window_dpi(window);
    const RECT work = work_area(window, nullptr);
    fit_client(window, w.wanted_client(work), w.style, w.dpi, nullptr);
    keep_in(window, work);
    if (settings.dark_frame && !settings.popup) request_dark_frame(window);
    if (settings.set_icons) settings.set_icons(window);
    if (!w.make_canvas()) return fail(std::string("cannot create the window's graphics"));
    w.refresh();
    mark_startup("first frame drawn");
    if (settings.before_show) settings.before_show();
    if (settings.visible && !settings.popup) {
        ShowWindow(window, SW_SHOW);
        mark_startup("window shown");
        UpdateWindow(window);
        mark_startup("window painted");
    }
    // From now on other threads wake the window; what they posted before arrives at once.
    program.connect([window] { PostMessageW(window, mail_arrived, 0, 0); });
    return host;
}

void* HostWindow::handle() const {
    return impl_->window;
}
float HostWindow::scale() const {
    return impl_->scale();
}
float HostWindow::text_scale() const {
    return impl_->look.text_scale;
}
void HostWindow::pop_up(int left, int top, int width, int height, int focus) {
    impl_->pop_up(left, top, width, height, focus);
}
void HostWindow::hide() {
    impl_->hide();
}
bool HostWindow::shown() const {
    return IsWindowVisible(impl_->window) != FALSE;
}
void HostWindow::refresh() {
    impl_->refresh();
}
const DrawList& HostWindow::frame() const {
    return impl_->frame;
}
const Element& HostWindow::root() const {
    return impl_->root;
}
const LayoutNode& HostWindow::layout() const {
    return impl_->layout;
}
const Interaction& HostWindow::interaction() const {
    return impl_->interaction;
}
void* HostWindow::automation_provider() {
    return impl_->accessibility ? impl_->accessibility->root_provider() : nullptr;
}

DpiAwareness declare_dpi_awareness() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    if (auto set_context =
            system_function<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        if (set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) {
            return DpiAwareness::PerMonitorV2;
        }
        if (GetLastError() == ERROR_ACCESS_DENIED) return DpiAwareness::AlreadyDeclared;
    }
    using SetAwarenessFn = HRESULT(WINAPI*)(int);
    if (auto set_awareness =
            system_function<SetAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
        const HRESULT hr = set_awareness(2);  // PROCESS_PER_MONITOR_DPI_AWARE
        if (SUCCEEDED(hr)) return DpiAwareness::PerMonitor;
        if (hr == E_ACCESSDENIED) return DpiAwareness::AlreadyDeclared;
    }
    return SetProcessDPIAware() ? DpiAwareness::System : DpiAwareness::None;
}

Result<void, std::string> run_event_loop() {
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return {};
        if (got == -1) return fail(last_error_text("the message loop failed"));
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace gui
