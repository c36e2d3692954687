#pragma once
// The window's UI Automation provider: a fragment root for the window and one fragment for each
// control, described by accessibility.h. Included only by *_win32.cpp files.

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

#include <memory>
#include <optional>

#include "gui/accessibility.h"

namespace gui {

class AccessibilityServer {
  public:
    // Serves `window` (which must outlive it). Nothing is loaded and nothing is described until
    // a client first asks the window for its provider.
    explicit AccessibilityServer(AccessibleWindow& window);
    // Every provider handed out stops answering (its element is gone).
    ~AccessibilityServer();
    AccessibilityServer(const AccessibilityServer&) = delete;
    AccessibilityServer& operator=(const AccessibilityServer&) = delete;

    // The window procedure's share: WM_GETOBJECT for UI Automation's root object, and the
    // server's own messages. The result when the message was one of these.
    [[nodiscard]] std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam);

    // After every build of the view: takes the new description and tells listening clients
    // what changed.
    void refreshed();

    // The root provider (a new reference), as WM_GETOBJECT hands it to UI Automation; null
    // when UI Automation is not there.
    [[nodiscard]] IRawElementProviderSimple* root_provider();

    struct Shared;

  private:
    // Loads UI Automation and starts describing the window, on the first request.
    bool activate();

    std::shared_ptr<Shared> shared_;
};

}  // namespace gui
