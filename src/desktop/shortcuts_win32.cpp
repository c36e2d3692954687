#include <windows.h>

#include <utility>

#include "base/guard.h"
#include "base/window_class_win32.h"
#include "desktop/shortcuts.h"

namespace {

constexpr const wchar_t* shortcuts_window_class = L"TenebryxShortcuts";
// The ids the shortcuts are registered under: this one plus the action's place.
constexpr int first_id = 1;
// The timer that asks again for keys another program held.
constexpr UINT_PTR retry_timer = 1;

}  // namespace

struct GlobalShortcuts::Impl {
    HWND window = nullptr;
    std::function<void(ShortcutAction)> pressed;
    std::function<void(const ShortcutStates&)> changed;
    UINT retry_ms = 60000;
    ShortcutBindings bindings{};
    ShortcutStates states{};
    std::array<bool, shortcut_action_count> held{};
    bool retry_armed = false;

    // Asks the system for one action's keys; the state says what it answered.
    void ask(std::size_t place) {
        const Shortcut& shortcut = *bindings[place];
        // Held down, darker and brighter go on stepping; a pause held down is one press
        // (MOD_NOREPEAT).
        constexpr UINT no_repeat = 0x4000;
        const UINT repeat =
            place == static_cast<std::size_t>(ShortcutAction::Pause) ? no_repeat : 0;
        if (RegisterHotKey(window, first_id + static_cast<int>(place), shortcut.modifiers | repeat,
                           shortcut.key)) {
            held[place] = true;
            states[place] = ShortcutState::Held;
        } else {
            states[place] = GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED
                                ? ShortcutState::Taken
                                : ShortcutState::Refused;
        }
    }

    [[nodiscard]] bool missing() const {
        for (ShortcutState state : states) {
            if (state == ShortcutState::Taken) return true;
        }
        return false;
    }

    // A timer runs only while keys are missing: with every shortcut held, nothing wakes us.
    void arm_retry() {
        if (missing() && !retry_armed) {
            retry_armed = SetTimer(window, retry_timer, retry_ms, nullptr) != 0;
        } else if (!missing() && retry_armed) {
            KillTimer(window, retry_timer);
            retry_armed = false;
        }
    }

    void retry() {
        if (!missing()) return;
        const ShortcutStates before = states;
        for (std::size_t place = 0; place < shortcut_action_count; ++place) {
            if (states[place] == ShortcutState::Taken) ask(place);
        }
        arm_retry();
        if (states != before && changed) changed(states);
    }
};

namespace {

LRESULT CALLBACK shortcuts_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&]() -> LRESULT {
        auto* impl =
            reinterpret_cast<GlobalShortcuts::Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_HOTKEY && impl) {
            const auto place = static_cast<std::size_t>(wparam) - first_id;
            if (place < shortcut_action_count && impl->held[place] && impl->pressed) {
                impl->pressed(static_cast<ShortcutAction>(place));
            }
            return 0;
        }
        if (message == WM_TIMER && wparam == retry_timer && impl) {
            impl->retry();
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    });
}

}  // namespace

std::unique_ptr<GlobalShortcuts> GlobalShortcuts::create(
    std::function<void(ShortcutAction)> pressed, std::function<void(const ShortcutStates&)> changed,
    std::chrono::milliseconds retry_every) {
    if (!register_window_class(shortcuts_window_class, shortcuts_window_proc)) return nullptr;
    // A message-only window: never shown, never enumerated with the top-level windows.
    const HWND window = CreateWindowExW(0, shortcuts_window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->pressed = std::move(pressed);
    impl->changed = std::move(changed);
    impl->retry_ms = static_cast<UINT>(retry_every.count() > 0 ? retry_every.count() : 1);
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
    impl_->bindings = bindings;
    impl_->states = shortcut_states_before_asking(bindings);
    for (std::size_t place = 0; place < shortcut_action_count; ++place) {
        if (impl_->states[place] == ShortcutState::Held) impl_->ask(place);
    }
    impl_->arm_retry();
    return impl_->states;
}

void GlobalShortcuts::retry() {
    impl_->retry();
}

void GlobalShortcuts::release_all() {
    for (std::size_t place = 0; place < shortcut_action_count; ++place) {
        if (!impl_->held[place]) continue;
        UnregisterHotKey(impl_->window, first_id + static_cast<int>(place));
        impl_->held[place] = false;
    }
    impl_->bindings = {};
    impl_->states = {};
    impl_->arm_retry();
}

bool GlobalShortcuts::retrying() const {
    return impl_->retry_armed;
}

void* GlobalShortcuts::window() const {
    return impl_->window;
}
