#include <windows.h>

#include <utility>

#include "base/guard.h"
#include "base/window_class_win32.h"
#include "desktop/shortcuts.h"

namespace {

constexpr const wchar_t* shortcuts_window_class = L"TenebryxShortcuts";
// The ids the shortcuts are registered under: this one plus the action's place.
constexpr int first_id = 1;

}  // namespace

struct GlobalShortcuts::Impl {
    HWND window = nullptr;
    std::function<void(ShortcutAction)> pressed;
    std::array<bool, shortcut_action_count> held{};
};

namespace {

LRESULT CALLBACK shortcuts_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&]() -> LRESULT {
        auto* impl = reinterpret_cast<GlobalShortcuts::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_HOTKEY && impl) {
            const auto place = static_cast<std::size_t>(wparam) - first_id;
            if (place < shortcut_action_count && impl->held[place] && impl->pressed) {
                impl->pressed(static_cast<ShortcutAction>(place));
            }
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    });
}

}  // namespace

std::unique_ptr<GlobalShortcuts> GlobalShortcuts::create(
    std::function<void(ShortcutAction)> pressed) {
    if (!register_window_class(shortcuts_window_class, shortcuts_window_proc)) return nullptr;
    // A message-only window: never shown, never enumerated with the top-level windows.
    const HWND window = CreateWindowExW(0, shortcuts_window_class, L"", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->pressed = std::move(pressed);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
    return std::unique_ptr<GlobalShortcuts>(new GlobalShortcuts(std::move(impl)));
}

GlobalShortcuts::GlobalShortcuts(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlobalShortcuts::~GlobalShortcuts() {
    release_all();
    SetWindowLongPtrW(impl_->window, GWLP_USERDATA, 0);
    DestroyWindow(impl_->window);
}

ShortcutStates GlobalShortcuts::hold(const ShortcutBindings& bindings) {
    release_all();
    ShortcutStates states{};
    for (std::size_t place = 0; place < shortcut_action_count; ++place) {
        const auto& shortcut = bindings[place];
        if (!shortcut) continue;
        if (!usable_shortcut(*shortcut)) {
            states[place] = ShortcutState::Refused;
            continue;
        }
        // Held down, darker and brighter go on stepping; a pause held down is one press
        // (MOD_NOREPEAT).
        constexpr UINT no_repeat = 0x4000;
        const UINT repeat = place == static_cast<std::size_t>(ShortcutAction::Pause) ? no_repeat : 0;
        if (RegisterHotKey(impl_->window, first_id + static_cast<int>(place),
                           shortcut->modifiers | repeat, shortcut->key)) {
            impl_->held[place] = true;
            states[place] = ShortcutState::Held;
        } else {
            states[place] = GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED
                                ? ShortcutState::Taken
                                : ShortcutState::Refused;
        }
    }
    return states;
}

void GlobalShortcuts::release_all() {
    for (std::size_t place = 0; place < shortcut_action_count; ++place) {
        if (!impl_->held[place]) continue;
        UnregisterHotKey(impl_->window, first_id + static_cast<int>(place));
        impl_->held[place] = false;
    }
}

void* GlobalShortcuts::window() const {
    return impl_->window;
}
