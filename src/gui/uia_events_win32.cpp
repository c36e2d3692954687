/*
 * Turns the difference between two states of the window into UI Automation events, and reports a
 * button's press. Both functions return at once while no client listens, before any provider is
 * made. Old values come from `before` and new ones from the shared state, so the shared state must
 * already hold the new values when raise_changes is called.
 */
#include "gui/uia_events_win32.h"

#include "gui/variant_win32.h"

namespace gui {

using namespace uia;

void raise_changes(const std::shared_ptr<AccessibilityShared>& shared,
                   const AccessibleState& before, const AccessibleChanges& changes) {
    AccessibilityShared& s = *shared;
    if (!s.uia.listening()) return;

    // Raised on the root and ahead of the rest, with a null runtime id of length 0, since no
    // single child is named.
    if (changes.structure && s.uia.raise_structure_changed) {
        (void)s.uia.raise_structure_changed(s.root.Get(), children_invalidated, nullptr, 0);
    }
    for (const AccessibleChanges::Change& change : changes.properties) {
        const ComPtr<IRawElementProviderSimple> simple =
            control_simple_provider(shared, change.control);
        // One index serves both lists, so a property change must name a control that has the same
        // place before and after.
        const AccessibleControl& was = before.controls[static_cast<std::size_t>(change.control)];
        const AccessibleControl& now = s.state.controls[static_cast<std::size_t>(change.control)];
        // Takes over both variants. They are copied as plain structs and share their strings with
        // the caller's, so they are freed here, once the call is done with them, and nowhere else.
        auto raise = [&](PROPERTYID id, VARIANT old_value, VARIANT new_value) {
            (void)s.uia.raise_property_changed(simple.Get(), id, old_value, new_value);
            late::variant_clear(&old_value);
            late::variant_clear(&new_value);
        };
        switch (change.property) {
            case AccessibleProperty::Name:
                raise(UIA_NamePropertyId, bstr_variant(was.name), bstr_variant(now.name));
                break;
            case AccessibleProperty::Value:
                // A slider offers its level as a number and as text, so one change is told twice,
                // once for each property.
                raise(UIA_RangeValueValuePropertyId,
                      r8_variant(range_level(was.value, was.minimum)),
                      r8_variant(range_level(now.value, now.minimum)));
                raise(UIA_ValueValuePropertyId, bstr_variant(level_text(was.value, was.minimum)),
                      bstr_variant(level_text(now.value, now.minimum)));
                break;
            case AccessibleProperty::ToggleState:
                raise(UIA_ToggleToggleStatePropertyId,
                      i4_variant(was.checked ? toggle_on : toggle_off),
                      i4_variant(now.checked ? toggle_on : toggle_off));
                break;
            case AccessibleProperty::Selected:
                raise(UIA_SelectionItemIsSelectedPropertyId, bool_variant(was.selected),
                      bool_variant(now.selected));
                // The option that loses the selection reports only its property change.
                if (now.selected) {
                    (void)s.uia.raise_automation_event(simple.Get(), element_selected_event);
                }
                break;
        }
    }
    // GetFocus looks at the calling thread alone, so this has to run on the window's thread.
    if (changes.focus && GetFocus() == s.hwnd) {
        const ComPtr<IRawElementProviderSimple> simple =
            control_simple_provider(shared, *changes.focus);
        (void)s.uia.raise_automation_event(simple.Get(), focus_changed_event);
    }
}

void raise_invoked(const std::shared_ptr<AccessibilityShared>& shared, int index) {
    if (!shared->uia.listening()) return;
    const ComPtr<IRawElementProviderSimple> simple = control_simple_provider(shared, index);
    (void)shared->uia.raise_automation_event(simple.Get(), invoked_event);
}

}  // namespace gui
