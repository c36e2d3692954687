#pragma once
// The window's UI Automation providers and what they share with the server that hands them
// out: a root provider for the window, whose children are one provider per control. Every
// call reaches the window's state on the window's own thread. Included only by *_win32.cpp
// files.

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

#include <memory>

#include "base/handles_win32.h"
#include "gui/accessibility_win32.h"
#include "gui/uia_declarations_win32.h"
#include "gui/uia_library_win32.h"
#include "gui/window_thread_calls_win32.h"

namespace gui {

struct AccessibilityServer::Shared {
    explicit Shared(AccessibleWindow& described);

    AccessibleWindow* window = nullptr;  // null once the window is gone
    HWND hwnd = nullptr;
    WindowThreadCalls calls;
    // Posted by a button's Invoke to itself: the press happens after the call returns.
    UINT invoke_message = 0;
    bool active = false;  // a client asked: the library is loaded and the state kept
    uia::Library uia;
    ComPtr<IRawElementProviderSimple> root;  // while active
    unsigned generation = 1;                 // grows whenever controls come or go
    AccessibleState state;

    [[nodiscard]] bool alive() const { return window != nullptr; }
    [[nodiscard]] int count() const { return static_cast<int>(state.controls.size()); }
    [[nodiscard]] bool current(unsigned gen, int index) const {
        return alive() && gen == generation && index >= 0 && index < count();
    }
    [[nodiscard]] AccessibleState observe() const {
        return {describe_controls(window->root(), window->layout()), window->focused_control()};
    }

    // Runs `f` on the window's thread, where the window's state lives (UI Automation may call a
    // provider from a thread of its own); the element is gone once the window is.
    template <typename F>
    HRESULT on_window_thread(F&& f) const {
        return calls.run([&]() -> HRESULT { return alive() ? f() : uia::element_gone; },
                         uia::element_gone);
    }

    // The client area's physical pixels of a rectangle of the content, on the screen.
    [[nodiscard]] UiaRect on_screen(const Rect& r) const;
};

using AccessibilityShared = AccessibilityServer::Shared;

// The window's provider, whose children are the controls.
[[nodiscard]] ComPtr<IRawElementProviderSimple> make_root_provider(
    std::shared_ptr<AccessibilityShared> shared);

// The provider of the control at `index` in reading order, in the tree as it is now: when
// controls come or go, it answers that its element is gone.
[[nodiscard]] ComPtr<IRawElementProviderFragment> make_control_provider(
    std::shared_ptr<AccessibilityShared> shared, int index);
[[nodiscard]] ComPtr<IRawElementProviderSimple> control_simple_provider(
    std::shared_ptr<AccessibilityShared> shared, int index);

// A slider's level as UI Automation's range reads it: within the slider's range.
[[nodiscard]] double range_level(float value, float minimum);

}  // namespace gui
