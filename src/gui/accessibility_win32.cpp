// The server: hands UI Automation the window's root provider when a client asks, keeps the
// description the providers answer from, and tells clients what changed after each build.

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

#include "gui/accessibility_win32.h"
#include "gui/uia_events_win32.h"
#include "gui/uia_providers_win32.h"

namespace gui {

AccessibilityServer::Shared::Shared(AccessibleWindow& described)
    : window(&described),
      hwnd(static_cast<HWND>(described.handle())),
      calls(hwnd, L"Tenebryx.AccessibilityCall"),
      invoke_message(RegisterWindowMessageW(L"Tenebryx.AccessibilityInvoke")) {}

UiaRect AccessibilityServer::Shared::on_screen(const Rect& r) const {
    const float scale = window->scale();
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return {origin.x + r.x * scale, origin.y + (r.y - window->scroll_offset()) * scale,
            r.width * scale, r.height * scale};
}

AccessibilityServer::AccessibilityServer(AccessibleWindow& window)
    : shared_(std::make_shared<Shared>(window)) {}

AccessibilityServer::~AccessibilityServer() {
    Shared& s = *shared_;
    s.window = nullptr;
    if (!s.active || !s.root) return;
    if (s.uia.disconnect_provider) (void)s.uia.disconnect_provider(s.root.Get());
    // Lets UI Automation drop what it holds for the window.
    (void)s.uia.return_raw_element_provider(s.hwnd, 0, 0, nullptr);
    // The root holds the shared state: letting it go here ends the cycle.
    s.root.Reset();
}

std::optional<LRESULT> AccessibilityServer::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    Shared& s = *shared_;
    if (message == WM_GETOBJECT) {
        if (static_cast<LONG>(lparam) != uia::root_object_id || !activate()) return std::nullopt;
        return s.uia.return_raw_element_provider(s.hwnd, wparam, lparam, s.root.Get());
    }
    if (std::optional<LRESULT> answered = s.calls.handle(message, wparam, lparam)) {
        return answered;
    }
    if (message == s.invoke_message && s.invoke_message != 0) {
        const int index = static_cast<int>(lparam);
        if (s.current(static_cast<unsigned>(wparam), index)) {
            raise_invoked(shared_, index);
            s.window->act(index, 0.0f);
        }
        return 0;
    }
    return std::nullopt;
}

bool AccessibilityServer::activate() {
    Shared& s = *shared_;
    if (s.active) return true;
    if (!s.alive()) return false;
    s.uia = uia::Library::load();
    if (!s.uia.usable()) return false;
    s.active = true;
    s.state = s.observe();
    s.root = make_root_provider(shared_);
    return true;
}

IRawElementProviderSimple* AccessibilityServer::root_provider() {
    if (!activate()) return nullptr;
    ComPtr<IRawElementProviderSimple> root = shared_->root;
    return root.Detach();
}

void AccessibilityServer::refreshed() {
    Shared& s = *shared_;
    if (!s.active || !s.alive()) return;
    AccessibleState next = s.observe();
    const AccessibleChanges changes = compare(s.state, next);
    const AccessibleState before = std::move(s.state);
    s.state = std::move(next);
    if (changes.structure) ++s.generation;
    raise_changes(shared_, before, changes);
}

}  // namespace gui
