#pragma once
// What listening UI Automation clients are told when the window changes. Included only by
// *_win32.cpp files.

#include <memory>

#include "gui/uia_providers_win32.h"

namespace gui {

// Tells listening clients what changed from `before` to the state `shared` now holds: the
// tree's structure, each property that changed (with its old and new value), a newly selected
// option, and last the focus, on the control as it is now, while the window has the keyboard
// focus.
void raise_changes(const std::shared_ptr<AccessibilityShared>& shared,
                   const AccessibleState& before, const AccessibleChanges& changes);

// Tells listening clients that the button at `index` was pressed.
void raise_invoked(const std::shared_ptr<AccessibilityShared>& shared, int index);

}  // namespace gui
