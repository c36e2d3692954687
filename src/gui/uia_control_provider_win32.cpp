/*
 * Answers UI Automation's calls about one control of the window. An instance holds only the shared
 * state, a generation and an index; calls that need the control pass through with_control, which
 * moves to the window's thread, checks that generation and index still hold, and hands over the
 * control's entry. with_role and with_choice check the role on top, so that a pattern's method
 * answers not_supported on a control of another role. Changes go back through the window's act and
 * focus, or as a posted message for a button. The two factories at the end make the same object,
 * seen through different interfaces.
 */
#include <algorithm>

#include "base/late_libraries_win32.h"
#include "base/utf.h"
#include "gui/com_object_win32.h"
#include "gui/uia_providers_win32.h"
#include "gui/variant_win32.h"

namespace gui {

namespace {

using namespace uia;

CONTROLTYPEID control_type(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Button:
            return button_control;
        case AccessibleRole::CheckBox:
            return check_box_control;
        case AccessibleRole::Slider:
            return slider_control;
        case AccessibleRole::TabItem:
            return tab_item_control;
        case AccessibleRole::RadioButton:
            return radio_button_control;
    }
    // Reached only by a value that none of the cases names; without it such a value would run off
    // the end of the function.
    return button_control;
}

// One control, known by its place in reading order within one generation of the tree: when
// controls come or go, it answers that its element is gone. It offers every pattern a control
// of the window can have and hands out only those of its control's role.
class ControlProvider final
    : public ComObject<IRawElementProviderSimple, IRawElementProviderFragment, InvokeProvider,
                       ToggleProvider, SelectionItemProvider, RangeValueProvider, ValueProvider> {
  public:
    // shared_ has to stay declared before generation_: members are set in order of declaration,
    // and the generation is read through shared_, since the parameter has been moved from. A
    // provider made in generation 4 fails its checks as soon as the shared count is 5.
    ControlProvider(std::shared_ptr<AccessibilityShared> shared, int index)
        : shared_(std::move(shared)), generation_(shared_->generation), index_(index) {}

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
        // The answer is the same for every control and touches no shared state, so it needs no
        // trip to the window's thread and succeeds even when the control is gone.
        if (!out) return E_POINTER;
        *out = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    // A pattern that does not fit the role is no error: a check box asked for UIA_InvokePatternId
    // answers S_OK with null, which tells UI Automation that the pattern is not offered.
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID id, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return with_control([&](const AccessibleControl& c) {
            IUnknown* pattern = nullptr;
            switch (c.role) {
                case AccessibleRole::Button:
                    // The cast picks which interface's table of methods the client gets. The class
                    // has IUnknown through several bases, so converting this directly would be
                    // ambiguous.
                    if (id == UIA_InvokePatternId) pattern = static_cast<InvokeProvider*>(this);
                    break;
                case AccessibleRole::CheckBox:
                    if (id == UIA_TogglePatternId) pattern = static_cast<ToggleProvider*>(this);
                    break;
                case AccessibleRole::Slider:
                    if (id == UIA_RangeValuePatternId) {
                        pattern = static_cast<RangeValueProvider*>(this);
                    } else if (id == UIA_ValuePatternId) {
                        pattern = static_cast<ValueProvider*>(this);
                    }
                    break;
                case AccessibleRole::TabItem:
                case AccessibleRole::RadioButton:
                    if (id == UIA_SelectionItemPatternId) {
                        pattern = static_cast<SelectionItemProvider*>(this);
                    }
                    break;
            }
            if (pattern) {
                // The caller receives a reference of its own and releases it, so one is added
                // before the pointer goes out.
                pattern->AddRef();
                *out = pattern;
            }
            return S_OK;
        });
    }
    // A property that does not fit the role stays an empty variant with S_OK, and UI Automation
    // then uses its own default for it.
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID id, VARIANT* out) override {
        if (!out) return E_POINTER;
        // Done before the trip to the window's thread, so that the caller finds a valid, empty
        // variant even when the control is gone.
        late::variant_init(out);
        return with_control([&](const AccessibleControl& c) {
            const bool slider = c.role == AccessibleRole::Slider;
            const bool choice =
                c.role == AccessibleRole::TabItem || c.role == AccessibleRole::RadioButton;
            switch (id) {
                case UIA_ControlTypePropertyId:
                    *out = i4_variant(control_type(c.role));
                    break;
                case UIA_NamePropertyId:
                    *out = bstr_variant(c.name);
                    break;
                // The name serves as the id too, so a control that is renamed also changes the id
                // clients look it up by.
                case UIA_AutomationIdPropertyId:
                    *out = bstr_variant(c.name);
                    break;
                case UIA_HelpTextPropertyId:
                    if (!c.help.empty()) *out = bstr_variant(c.help);
                    break;
                case UIA_IsEnabledPropertyId:
                case UIA_IsKeyboardFocusablePropertyId:
                case UIA_IsControlElementPropertyId:
                case UIA_IsContentElementPropertyId:
                    *out = bool_variant(true);  // no control of the window is ever disabled
                    break;
                // Both tests are needed, as the state can name a focused control while another
                // window has the keyboard. GetFocus sees only the calling thread's focus, so this
                // works because with_control has moved to the window's thread.
                case UIA_HasKeyboardFocusPropertyId:
                    *out = bool_variant(GetFocus() == shared_->hwnd &&
                                        shared_->state.focused == index_);
                    break;
                // Bounds are in the content's coordinates, so the scroll offset comes off first.
                // With an offset of 100 and a view 400 high, a control from 60 to 100 ends at 0
                // and is off screen, as is one that starts at 500; one from 90 to 110 still shows
                // its last 10 and is not.
                case UIA_IsOffscreenPropertyId: {
                    const float top = c.bounds.y - shared_->window->scroll_offset();
                    const float height = shared_->window->view_size().height;
                    *out = bool_variant(c.bounds.bottom() - shared_->window->scroll_offset() <= 0 ||
                                        top >= height);
                    break;
                }
                case UIA_PositionInSetPropertyId:
                    if (choice) *out = i4_variant(c.position_in_set);
                    break;
                case UIA_SizeOfSetPropertyId:
                    if (choice) *out = i4_variant(c.size_of_set);
                    break;
                case UIA_ToggleToggleStatePropertyId:
                    if (c.role == AccessibleRole::CheckBox) {
                        *out = i4_variant(c.checked ? toggle_on : toggle_off);
                    }
                    break;
                case UIA_SelectionItemIsSelectedPropertyId:
                    if (choice) *out = bool_variant(c.selected);
                    break;
                // The slider's number and text go through the same helpers as the two get_Value
                // methods and the change events, so that a client reads the same level whichever
                // way it asks.
                case UIA_RangeValueValuePropertyId:
                    if (slider) *out = r8_variant(range_level(c.value, c.minimum));
                    break;
                case UIA_ValueValuePropertyId:
                    if (slider) *out = bstr_variant(level_text(c.value, c.minimum));
                    break;
                default:
                    break;
            }
            return S_OK;
        });
    }
    // Null, since a control has no window of its own to be hosted in; the root provider alone
    // answers with a host.
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                       IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Siblings are neighbours in reading order and do not wrap: of 3 controls, index 2 has no
        // next and index 0 no previous, and the answer is then S_OK with null. Detach passes the
        // new provider's reference to the caller.
        return with_control([&](const AccessibleControl&) {
            switch (direction) {
                case NavigateDirection_Parent:
                    *out = root_fragment().Detach();
                    break;
                case NavigateDirection_NextSibling:
                    if (index_ + 1 < shared_->count()) {
                        *out = make_control_provider(shared_, index_ + 1).Detach();
                    }
                    break;
                case NavigateDirection_PreviousSibling:
                    if (index_ > 0) *out = make_control_provider(shared_, index_ - 1).Detach();
                    break;
                default:
                    break;  // controls have no children
            }
            return S_OK;
        });
    }
    // Navigation makes a new object each time, so clients tell elements apart by this id and not
    // by pointer. The generation keeps an index that is used again after a change of the tree from
    // passing for the earlier control. Index 2 in generation 5 gives 3, 5, 2, where the leading 3
    // has UI Automation put the window's own id in front.
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return with_control([&](const AccessibleControl&) {
            const int id[] = {append_runtime_id, static_cast<int>(generation_), index_};
            SAFEARRAY* array = late::safe_array_create_vector(VT_I4, 0, 3);
            if (!array) return E_OUTOFMEMORY;
            for (LONG i = 0; i < 3; ++i) {
                int value = id[i];
                late::safe_array_put_element(array, &i, &value);
            }
            *out = array;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
        // The rectangle is emptied first, so that a control that is gone leaves no stray numbers
        // beside the error code.
        if (!out) return E_POINTER;
        *out = {0, 0, 0, 0};
        return with_control([&](const AccessibleControl& c) {
            *out = shared_->on_screen(c.bounds);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override {
        return with_control([&](const AccessibleControl&) {
            shared_->window->focus(index_);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return with_control([&](const AccessibleControl&) {
            // The root is held only while the server is active; without it there is no tree for
            // the control to belong to. QueryInterface adds the reference that the caller gets.
            if (!shared_->root) return element_gone;
            return shared_->root->QueryInterface(__uuidof(IRawElementProviderFragmentRoot),
                                                 reinterpret_cast<void**>(out));
        });
    }

    // Invoke: the press happens after the call returns, as the pattern asks, so that a
    // client is never held up by what the button does.
    HRESULT STDMETHODCALLTYPE Invoke() override {
        // The role is checked when the message is posted, but the tree may change before it is
        // handled. The message therefore carries the generation as well as the index, which lets
        // its receiver check both again.
        return with_role(AccessibleRole::Button, [&](const AccessibleControl&) {
            PostMessageW(shared_->hwnd, shared_->invoke_message, generation_,
                         static_cast<LPARAM>(index_));
            return S_OK;
        });
    }

    // Toggle
    HRESULT STDMETHODCALLTYPE Toggle() override {
        // act is given the new level and not a request to flip: 0 for a box that is checked, 1 for
        // one that is not.
        return with_role(AccessibleRole::CheckBox, [&](const AccessibleControl& c) {
            shared_->window->act(index_, c.checked ? 0.0f : 1.0f);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_ToggleState(int* state) override {
        if (!state) return E_POINTER;
        return with_role(AccessibleRole::CheckBox, [&](const AccessibleControl& c) {
            *state = c.checked ? toggle_on : toggle_off;
            return S_OK;
        });
    }

    // SelectionItem: one option of a group is always the selected one.
    HRESULT STDMETHODCALLTYPE Select() override {
        // Selecting the option that is already selected succeeds without acting, so the window is
        // not told of a choice that changes nothing.
        return with_choice([&](const AccessibleControl& c) {
            if (!c.selected) shared_->window->act(index_, 0.0f);
            return S_OK;
        });
    }
    // Adding a second option would break the single selection, so this succeeds only where there
    // is nothing to add. A client changes the choice with Select.
    HRESULT STDMETHODCALLTYPE AddToSelection() override {
        return with_choice(
            [&](const AccessibleControl& c) { return c.selected ? S_OK : invalid_operation; });
    }
    // Removing the selected option would leave the group without one, so that is refused; an
    // option that is not selected is already as the client wants it.
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override {
        return with_choice(
            [&](const AccessibleControl& c) { return c.selected ? invalid_operation : S_OK; });
    }
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) override {
        if (!selected) return E_POINTER;
        return with_choice([&](const AccessibleControl& c) {
            *selected = c.selected ? TRUE : FALSE;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;  // the group has no element of its own
        return S_OK;
    }

    // RangeValue
    HRESULT STDMETHODCALLTYPE SetValue(double value) override {
        // requested_level returns nothing for a value it does not accept, which the client sees as
        // E_INVALIDARG. A level equal to the present one succeeds without acting.
        return with_role(AccessibleRole::Slider, [&](const AccessibleControl& c) {
            const std::optional<float> level = requested_level(value, c.minimum);
            if (!level) return E_INVALIDARG;
            if (*level != c.value) shared_->window->act(index_, *level);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_Value(double* value) override {
        if (!value) return E_POINTER;
        return with_role(AccessibleRole::Slider, [&](const AccessibleControl& c) {
            *value = range_level(c.value, c.minimum);
            return S_OK;
        });
    }
    // This one method overrides get_IsReadOnly of both RangeValueProvider and ValueProvider, whose
    // signatures are the same. SetValue and get_Value differ in their parameter, so each interface
    // has its own.
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) override {
        if (!read_only) return E_POINTER;
        *read_only = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Maximum(double* value) override {
        return constant(value, slider_maximum);
    }
    // Unlike the maximum, the minimum belongs to the control, so it is read on the window's thread
    // and fails once the control is gone.
    HRESULT STDMETHODCALLTYPE get_Minimum(double* value) override {
        if (!value) return E_POINTER;
        return with_role(AccessibleRole::Slider, [&](const AccessibleControl& c) {
            *value = c.minimum;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_LargeChange(double* value) override {
        return constant(value, slider_large_change);
    }
    HRESULT STDMETHODCALLTYPE get_SmallChange(double* value) override {
        return constant(value, slider_small_change);
    }

    // Value: the slider's level as text, and set from text.
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR text) override {
        // Null is a bad argument here and not a missing place for a result, hence E_INVALIDARG
        // where the getters answer E_POINTER.
        if (!text) return E_INVALIDARG;
        return with_role(AccessibleRole::Slider, [&](const AccessibleControl& c) {
            // The view looks into the temporary that to_utf8 returns, which lives until the end of
            // this statement. Kept in a variable of its own, the view would outlive the text.
            const std::optional<float> level =
                requested_level(std::string_view(to_utf8(text)), c.minimum);
            if (!level) return E_INVALIDARG;
            if (*level != c.value) shared_->window->act(index_, *level);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        return with_role(AccessibleRole::Slider, [&](const AccessibleControl& c) {
            *text = late::sys_alloc_string(to_wide(level_text(c.value, c.minimum)).c_str());
            // The caller frees the string. A failed allocation shows as null and must not pass for
            // a success without text.
            return *text ? S_OK : E_OUTOFMEMORY;
        });
    }

  private:
    // Runs `f` with this control's description, on the window's thread; its element is gone
    // when the control is.
    template <typename F>
    HRESULT with_control(F f) {
        // The check belongs inside the trip: made earlier, on the caller's thread, controls could
        // go before f runs and the index could lie past the end of the list. f gets a reference
        // into the shared state, which holds only until that list is replaced.
        return shared_->on_window_thread([&]() -> HRESULT {
            if (!shared_->current(generation_, index_)) return element_gone;
            return f(shared_->state.controls[static_cast<std::size_t>(index_)]);
        });
    }
    // The role is looked at after the control is known to exist, so one that is gone answers
    // element_gone and not not_supported.
    template <typename F>
    HRESULT with_role(AccessibleRole role, F f) {
        return with_control([&](const AccessibleControl& c) -> HRESULT {
            return c.role == role ? f(c) : not_supported;
        });
    }
    // As with_role, for the methods that tabs and radio buttons share.
    template <typename F>
    HRESULT with_choice(F f) {
        return with_control([&](const AccessibleControl& c) -> HRESULT {
            const bool choice =
                c.role == AccessibleRole::TabItem || c.role == AccessibleRole::RadioButton;
            return choice ? f(c) : not_supported;
        });
    }
    // For answers that are the same for every slider: neither the role nor the control's existence
    // is checked, and the caller's thread is kept.
    static HRESULT constant(double* out, double value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Empty while there is no root; Detach then gives null, and Navigate answers S_OK without a
    // parent. It reads the shared root, so it is called from inside with_control.
    [[nodiscard]] ComPtr<IRawElementProviderFragment> root_fragment() const {
        ComPtr<IRawElementProviderFragment> root;
        if (shared_->root) (void)shared_->root.As(&root);
        return root;
    }

    // Keeps the shared state in being for as long as a client holds the provider, even past the
    // window's end, when calls answer element_gone.
    std::shared_ptr<AccessibilityShared> shared_;
    // The generation at the time of making. It is not brought up to date later, so a provider that
    // has fallen behind stays behind.
    unsigned generation_;
    int index_;
};

}  // namespace

// The test is written as a negation so that NaN, for which every ordered comparison is false, also
// gives the minimum. With a minimum of 1, both 0.5 and NaN give 1, and a value above
// slider_maximum gives slider_maximum.
double range_level(float value, float minimum) {
    if (!(value > minimum)) return minimum;
    return std::min(static_cast<double>(value), slider_maximum);
}

// Attach adds no reference of its own: the one made with the object passes to the ComPtr, and
// callers pass it on to a client with Detach. A plain assignment would add a second one that
// nobody releases.
ComPtr<IRawElementProviderFragment> make_control_provider(
    std::shared_ptr<AccessibilityShared> shared, int index) {
    ComPtr<IRawElementProviderFragment> control;
    control.Attach(new ControlProvider(std::move(shared), index));
    return control;
}

// For raising events, whose functions take a simple provider, where navigation hands out
// fragments.
ComPtr<IRawElementProviderSimple> control_simple_provider(
    std::shared_ptr<AccessibilityShared> shared, int index) {
    ComPtr<IRawElementProviderSimple> control;
    control.Attach(new ControlProvider(std::move(shared), index));
    return control;
}

}  // namespace gui
