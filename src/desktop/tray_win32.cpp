#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "base/guard.h"
#include "base/handles_win32.h"
#include "base/late_libraries_win32.h"
#include "base/utf.h"
#include "base/window_class_win32.h"
#include "desktop/app_icon.h"
#include "desktop/tray.h"
#include "desktop/tray_events.h"

namespace {

constexpr UINT callback_message = tray_callback_message;
static_assert(callback_message == WM_APP + 1);
constexpr UINT_PTR leave_timer = 1;
constexpr UINT leave_check_ms = 200;
// While the shell refuses the icon (at log-on it may not run yet), it is offered again, less
// and less often.
constexpr UINT_PTR add_again_timer = 2;
constexpr UINT first_add_again_ms = 500;
constexpr UINT longest_add_again_ms = 8000;

// What the hidden window needs to answer the shell; it lives until the process ends.
struct TrayState {
    HMENU menu = nullptr;
    HICON icon = nullptr;
    UINT taskbar_created = 0;
    bool pointer_inside = false;
    UINT add_again_ms = 0;  // the pause before the next offer; 0 while the shell has the icon
    std::wstring tooltip = to_wide(tray_tooltip);
    TrayStatus shown;  // what the menu and tooltip show
    // Held while the pointer rests on the icon: the wheel there is the icon's.
    UniqueHook wheel_hook;
    // Where the shell last saw the pointer on the icon.
    POINT last_on_icon{};
    std::function<void(const TrayEvent&)> on_event;
};

// The tray's window, for the wheel hook (which gets no context of its own). One per process.
HWND hooked_window = nullptr;

TrayState* state_of(HWND window) {
    return reinterpret_cast<TrayState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

NOTIFYICONDATAW icon_identity(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = tray_icon_id;
    return data;
}

bool offer_icon(HWND window, const TrayState& state) {
    NOTIFYICONDATAW data = icon_identity(window);
    data.uFlags = NIF_MESSAGE | NIF_TIP | (state.icon ? NIF_ICON : 0);
    data.uCallbackMessage = callback_message;
    data.hIcon = state.icon;
    const std::wstring& tip = state.tooltip;
    const std::size_t room = sizeof data.szTip / sizeof data.szTip[0] - 1;  // 127 units and a NUL
    tip.copy(data.szTip, std::min(tip.size(), room));
    if (late::shell_notify_icon(NIM_ADD, &data)) return true;
    // The shell may still have the icon from before (it was not re-created after all).
    return late::shell_notify_icon(NIM_MODIFY, &data) != FALSE;
}

// Adds the icon; while the shell refuses it, tries again later, until it takes it.
void add_icon(HWND window, TrayState& state) {
    if (offer_icon(window, state)) {
        if (state.add_again_ms != 0) KillTimer(window, add_again_timer);
        state.add_again_ms = 0;
        return;
    }
    state.add_again_ms = state.add_again_ms == 0
                             ? first_add_again_ms
                             : std::min(state.add_again_ms * 2, longest_add_again_ms);
    SetTimer(window, add_again_timer, state.add_again_ms, nullptr);
}

bool icon_rect(HWND window, RECT& rect) {
    NOTIFYICONIDENTIFIER identity{};
    identity.cbSize = sizeof identity;
    identity.hWnd = window;
    identity.uID = tray_icon_id;
    return SUCCEEDED(late::shell_notify_icon_get_rect(&identity, &rect));
}

void queue_pointer(HWND window, TrayPointerKind kind, TrayButton button = TrayButton::Left,
                   TrayButtonState state = TrayButtonState::Up) {
    TrayPointerEvent event;
    event.kind = kind;
    event.button = button;
    event.state = state;
    POINT cursor{};
    if (GetCursorPos(&cursor)) event.position = {cursor.x, cursor.y};
    RECT rect{};
    if (icon_rect(window, rect)) event.icon_rect = {rect.left, rect.top, rect.right, rect.bottom};
    if (const TrayState* tray = state_of(window); tray && tray->on_event) tray->on_event(event);
}

// Whether a point of the screen is on the icon. Where the shell cannot tell where the icon is
// (Wine's cannot), a point within an icon's size of where the shell last saw the pointer on
// it is taken to be on it.
bool on_icon(HWND window, const TrayState& state, POINT point, RECT& rect) {
    if (icon_rect(window, rect)) return PtInRect(&rect, point) != FALSE;
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    rect = {state.last_on_icon.x - width / 2, state.last_on_icon.y - height / 2,
            state.last_on_icon.x + width / 2 + 1, state.last_on_icon.y + height / 2 + 1};
    return std::abs(point.x - state.last_on_icon.x) <= width &&
           std::abs(point.y - state.last_on_icon.y) <= height;
}

LRESULT CALLBACK wheel_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&]() -> LRESULT {
        const TrayState* state = hooked_window ? state_of(hooked_window) : nullptr;
        if (code == HC_ACTION && wparam == WM_MOUSEWHEEL && state) {
            const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
            RECT rect{};
            if (on_icon(hooked_window, *state, mouse->pt, rect)) {
                TrayPointerEvent event;
                event.kind = TrayPointerKind::Wheel;
                event.wheel = static_cast<short>(HIWORD(mouse->mouseData));
                event.position = {mouse->pt.x, mouse->pt.y};
                event.icon_rect = {rect.left, rect.top, rect.right, rect.bottom};
                if (state->on_event) state->on_event(event);
                return 1;  // the wheel over the icon is ours: nothing beneath scrolls
            }
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    });
}

void hold_wheel(HWND window, TrayState& state) {
    if (state.wheel_hook) return;
    hooked_window = window;
    state.wheel_hook.reset(
        SetWindowsHookExW(WH_MOUSE_LL, wheel_hook_proc, GetModuleHandleW(nullptr), 0));
}

void release_wheel(TrayState& state) {
    if (!state.wheel_hook) return;
    state.wheel_hook.reset();
}

// Opens the menu with its bottom edge at the pointer; returns when it closes.
void show_menu(HWND window, const TrayState& state) {
    POINT cursor{};
    GetCursorPos(&cursor);
    // The menu closes when the user clicks elsewhere only if our window is in the foreground.
    SetForegroundWindow(window);
    TrackPopupMenu(state.menu, TPM_BOTTOMALIGN, cursor.x, cursor.y, 0, window, nullptr);
    // Lets the menu close properly when it is opened again at once.
    PostMessageW(window, WM_NULL, 0, 0);
}

void pointer_moved(HWND window, TrayState& state) {
    GetCursorPos(&state.last_on_icon);
    if (!state.pointer_inside) {
        state.pointer_inside = true;
        queue_pointer(window, TrayPointerKind::Enter);
        // The shell does not report leaving: the pointer is watched while it is over the icon.
        SetTimer(window, leave_timer, leave_check_ms, nullptr);
        hold_wheel(window, state);
    }
    queue_pointer(window, TrayPointerKind::Move);
}

void check_leave(HWND window, TrayState& state) {
    RECT rect{};
    POINT cursor{};
    if (GetCursorPos(&cursor) && on_icon(window, state, cursor, rect)) return;
    KillTimer(window, leave_timer);
    release_wheel(state);
    state.pointer_inside = false;
    queue_pointer(window, TrayPointerKind::Leave);
}

void icon_callback(HWND window, TrayState& state, UINT mouse_message) {
    using K = TrayPointerKind;
    using B = TrayButton;
    using S = TrayButtonState;
    switch (mouse_message) {
        case WM_LBUTTONDOWN:
            queue_pointer(window, K::Click, B::Left, S::Down);
            break;
        case WM_RBUTTONDOWN:
            queue_pointer(window, K::Click, B::Right, S::Down);
            break;
        case WM_MBUTTONDOWN:
            queue_pointer(window, K::Click, B::Middle, S::Down);
            break;
        case WM_LBUTTONUP:
            queue_pointer(window, K::Click, B::Left, S::Up);
            break;
        case WM_RBUTTONUP:
            queue_pointer(window, K::Click, B::Right, S::Up);
            show_menu(window, state);
            break;
        case WM_MBUTTONUP:
            queue_pointer(window, K::Click, B::Middle, S::Up);
            break;
        case WM_LBUTTONDBLCLK:
            queue_pointer(window, K::DoubleClick, B::Left);
            break;
        case WM_RBUTTONDBLCLK:
            queue_pointer(window, K::DoubleClick, B::Right);
            break;
        case WM_MBUTTONDBLCLK:
            queue_pointer(window, K::DoubleClick, B::Middle);
            break;
        case WM_MOUSEMOVE:
            pointer_moved(window, state);
            break;
        default:
            break;
    }
}

LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    TrayState* state = state_of(window);
    if (!state) return DefWindowProcW(window, message, wparam, lparam);
    if (message == callback_message) {
        icon_callback(window, *state, LOWORD(lparam));
        return 0;
    }
    if (message == state->taskbar_created && state->taskbar_created != 0) {
        add_icon(window, *state);  // the shell started again and forgot every icon
        return 0;
    }
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wparam) == 0 && lparam == 0 && state->on_event) {
                state->on_event(TrayMenuEvent{static_cast<TrayMenuItem>(LOWORD(wparam))});
            }
            return 0;
        case WM_TIMER:
            if (wparam == leave_timer) check_leave(window, *state);
            if (wparam == add_again_timer) add_icon(window, *state);
            return 0;
        case WM_CLOSE:
            return 0;  // the tray lives as long as the process
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK tray_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&] { return handle_message(window, message, wparam, lparam); });
}

std::string win32_failure(const char* step) {
    return std::string(step) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Appends a command item to the tray's menu.
bool append_item(HMENU menu, TrayMenuItem item, const std::string& label, UINT flags = 0) {
    return AppendMenuW(menu, MF_STRING | flags, static_cast<UINT_PTR>(item),
                       to_wide(label).c_str()) != FALSE;
}

bool append_separator(HMENU menu) {
    return AppendMenuW(menu, MF_SEPARATOR, 0, nullptr) != FALSE;
}

}  // namespace

Result<TrayController, std::string> TrayController::create(
    const AppIcon& icon, std::function<void(const TrayEvent&)> on_event) {
    TrayController tray;

    UniqueMenu menu(CreatePopupMenu());
    if (!menu) return fail(win32_failure("CreatePopupMenu"));
    auto state = std::make_unique<TrayState>();
    state->on_event = std::move(on_event);
    // The dimming in force on top (a line to read, not to choose), the quick levels, the
    // pause, then the window and the way out.
    bool built = append_item(menu.get(), TrayMenuItem::Level, "Tenebryx", MF_GRAYED) &&
                 append_separator(menu.get());
    for (std::size_t i = 0; i < std::size(tray_quick_level_labels); ++i) {
        built = built && append_item(menu.get(), quick_level_item(i), tray_quick_level_labels[i]);
    }
    built = built && append_separator(menu.get()) &&
            append_item(menu.get(), TrayMenuItem::Pause, tray_pause_label) &&
            append_separator(menu.get()) &&
            append_item(menu.get(), TrayMenuItem::ShowApp, "Show App") &&
            append_item(menu.get(), TrayMenuItem::Exit, "Exit");
    if (!built) return fail(win32_failure("AppendMenuW"));
    // The notification area shows small icons, at the DPI this process sees.
    state->icon = static_cast<HICON>(icon.icon(AppIcon::small_size(0)));
    state->taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");

    const HWND window =
        register_window_class(tray_window_class, tray_window_proc)
            ? CreateWindowExW(WS_EX_TOOLWINDOW, tray_window_class, L"", WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)
            : nullptr;
    if (!window) return fail(win32_failure("creating the tray's window"));
    // An elevated process still hears that the taskbar was re-created by a normal one.
    if (state->taskbar_created != 0) {
        ChangeWindowMessageFilterEx(window, state->taskbar_created, MSGFLT_ALLOW, nullptr);
    }
    // Kept until the process ends, like the window.
    state->menu = menu.release();
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
    tray.window_ = window;

    add_icon(window, *state_of(window));
    return tray;
}

void remove_tray_icon() {
    // Every hidden tray window of this process (there is one in the program).
    const DWORD self = GetCurrentProcessId();
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, tray_window_class, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != self) continue;
        NOTIFYICONDATAW data = icon_identity(window);
        (void)late::shell_notify_icon(NIM_DELETE, &data);
    }
}

void TrayController::show_status(const TrayStatus& status) const {
    const HWND window = static_cast<HWND>(window_);
    TrayState* state = window ? state_of(window) : nullptr;
    if (!state || state->shown == status) return;
    if (status.level != state->shown.level) {
        const std::wstring level = to_wide(status.level.empty() ? "Tenebryx" : status.level);
        const auto level_item = static_cast<UINT>(TrayMenuItem::Level);
        ModifyMenuW(state->menu, level_item, MF_BYCOMMAND | MF_STRING | MF_GRAYED, level_item,
                    level.c_str());
    }
    for (std::size_t i = 0; i < std::size(tray_quick_level_labels); ++i) {
        const bool checked = status.quick_level == i;
        CheckMenuItem(state->menu, static_cast<UINT>(quick_level_item(i)),
                      MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    }
    CheckMenuItem(state->menu, static_cast<UINT>(TrayMenuItem::Pause),
                  MF_BYCOMMAND | (status.paused ? MF_CHECKED : MF_UNCHECKED));
    if (status.tooltip != state->shown.tooltip && !status.tooltip.empty()) {
        state->tooltip = to_wide(status.tooltip);
        if (state->add_again_ms == 0) {  // while the shell refuses the icon, the next offer has it
            NOTIFYICONDATAW data = icon_identity(window);
            data.uFlags = NIF_TIP;
            const std::size_t room = sizeof data.szTip / sizeof data.szTip[0] - 1;
            state->tooltip.copy(data.szTip, std::min(state->tooltip.size(), room));
            (void)late::shell_notify_icon(NIM_MODIFY, &data);
        }
    }
    state->shown = status;
}
