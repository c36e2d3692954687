/*
 * Presents a window's controls to UI Automation clients such as screen readers and tells them what
 * changed. The first WM_GETOBJECT request that handle() accepts activates the server: it takes a
 * snapshot of the controls and creates one root provider, and control providers are then made by
 * index as clients navigate. Provider calls that need window state run through
 * Shared::on_window_thread, so the snapshot needs no lock. refreshed() replaces the snapshot,
 * retires older control providers when the structure differs, and raises events. Providers share
 * ownership of Shared, so they can outlive the server and then report that their element is gone.
 */
#include <windows.h>

#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <type_traits>

#include "base/guard.h"
#include "base/system_library.h"
#include "base/utf.h"
#include "gui/accessibility_win32.h"
#include "gui/uia_declarations_win32.h"

namespace gui {

namespace {

using namespace uia;

// uiautomationcore.dll, loaded when a client first asks: a program nobody reads pays nothing.
struct Uia {
    using ReturnRawElementProviderFn = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM,
                                                        IRawElementProviderSimple*);
    using HostProviderFromHwndFn = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
    using ClientsAreListeningFn = BOOL(WINAPI*)();
    using RaiseAutomationEventFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);
    using RaisePropertyChangedFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, PROPERTYID, VARIANT,
                                                    VARIANT);
    using RaiseStructureChangedFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int*, int);
    using DisconnectProviderFn = HRESULT(WINAPI*)(IRawElementProviderSimple*);

    // These are null until load() fills them in. usable() insists on the first alone; without the
    // second, the root still works but reports no host provider.
    ReturnRawElementProviderFn return_raw_element_provider = nullptr;
    HostProviderFromHwndFn host_provider_from_hwnd = nullptr;
    ClientsAreListeningFn clients_are_listening = nullptr;
    RaiseAutomationEventFn raise_automation_event = nullptr;
    RaisePropertyChangedFn raise_property_changed = nullptr;
    RaiseStructureChangedFn raise_structure_changed = nullptr;
    DisconnectProviderFn disconnect_provider = nullptr;

    // The library is looked up by name at run time, so no compiler or linker checks a signature:
    // the name and the function pointer type of a lookup must agree, or the call through the
    // pointer is undefined.
    static Uia load() {
        const SystemLibrary library = SystemLibrary::load(L"uiautomationcore.dll");
        Uia u;
        u.return_raw_element_provider =
            library.function<ReturnRawElementProviderFn>("UiaReturnRawElementProvider");
        u.host_provider_from_hwnd =
            library.function<HostProviderFromHwndFn>("UiaHostProviderFromHwnd");
        u.clients_are_listening = library.function<ClientsAreListeningFn>("UiaClientsAreListening");
        u.raise_automation_event =
            library.function<RaiseAutomationEventFn>("UiaRaiseAutomationEvent");
        u.raise_property_changed =
            library.function<RaisePropertyChangedFn>("UiaRaiseAutomationPropertyChangedEvent");
        u.raise_structure_changed =
            library.function<RaiseStructureChangedFn>("UiaRaiseStructureChangedEvent");
        u.disconnect_provider = library.function<DisconnectProviderFn>("UiaDisconnectProvider");
        return u;
    }
    // The one entry point activation cannot do without, since it turns the root provider into the
    // reply to WM_GETOBJECT.
    [[nodiscard]] bool usable() const { return return_raw_element_provider != nullptr; }
    // An absent function counts as nobody listening, which switches the events off and leaves
    // answers to direct questions working.
    [[nodiscard]] bool listening() const {
        return clients_are_listening && clients_are_listening() != FALSE;
    }
};

// The variant owns a newly allocated string, so its final holder must call VariantClear: the
// caller of GetPropertyValue, or the raise lambda in refreshed(). Going through c_str() ends the
// text at its first null character.
VARIANT bstr_variant(const std::string& utf8) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(to_wide(utf8).c_str());
    return v;
}
VARIANT i4_variant(int value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
// VARIANT_TRUE is -1, not 1, so the bool is mapped explicitly; a stored 1 would not compare equal
// to VARIANT_TRUE.
VARIANT bool_variant(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
VARIANT r8_variant(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

// The level as clients see it, held between the minimum and slider_maximum. The negated comparison
// also catches NaN, for which any comparison is false: with a minimum of 0, both -3 and NaN give
// 0. Written as value < minimum, the test would let NaN through. Infinity gives slider_maximum.
double clamped_level(float value, float minimum) {
    if (!(value > minimum)) return minimum;
    return std::min(static_cast<double>(value), slider_maximum);
}

// A role without a case here ends at the last return and is announced as a button. A new role
// needs a case here and another in ControlProvider::GetPatternProvider, or it offers no pattern.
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
    return button_control;
}

class RootProvider;

}  // namespace

// State held in common by the server and its providers, under shared_ptr because a client may keep
// a provider longer than the window exists. hwnd, thread, call_message and secret are set once in
// the server's constructor, so other threads may read them. window, state, generation and root
// change later and belong to the window's thread.
struct AccessibilityServer::Shared {
    AccessibleWindow* window = nullptr;  // null once the window is gone
    HWND hwnd = nullptr;
    DWORD thread = 0;
    // Messages of the server's own, and the secret a call from another thread carries (a
    // message from outside with a made-up pointer is ignored).
    UINT call_message = 0;
    UINT invoke_message = 0;
    WPARAM secret = 0;
    bool active = false;  // a client asked: the library is loaded and the state kept
    Uia uia;
    RootProvider* root = nullptr;  // one reference, while active
    unsigned generation = 1;       // grows whenever controls come or go
    // The controls as of activate() or the latest refreshed(). Providers answer from this copy,
    // while scale and scroll offset are read from the window at the time of the call.
    AccessibleState state;

    [[nodiscard]] bool alive() const { return window != nullptr; }
    [[nodiscard]] int count() const { return static_cast<int>(state.controls.size()); }
    // A provider keeps the generation and index it was made with, and both must still hold. One
    // made in generation 3 for index 5 fails once the generation is 4, even if there is still a
    // control at index 5, because that may be a different control.
    [[nodiscard]] bool current(unsigned gen, int index) const {
        return alive() && gen == generation && index >= 0 && index < count();
    }
    // Reads the window itself, so alive() must hold; activate() and refreshed() check it first.
    [[nodiscard]] AccessibleState observe() const {
        return {describe_controls(window->root(), window->layout()), window->focused_control()};
    }

    // A call from another thread, run by the window's.
    struct Call {
        // A plain function pointer and an untyped target let one message carry a callable of
        // whatever type.
        HRESULT (*run)(void* f);
        void* f;
        HRESULT result;
    };

    // Runs `f` on the window's thread, where the window's state lives. UI Automation may call
    // a provider from a thread of its own. Either way no exception gets back to UI Automation:
    // on the window's thread `f` is guarded here, from another it runs inside the window
    // procedure, which is.
    template <typename F>
    HRESULT on_window_thread(F&& f) const {
        // Already on the right thread, so `f` runs directly. The window can be gone here too, as a
        // client may still hold a provider after the server's destructor.
        if (GetCurrentThreadId() == thread) {
            return alive() ? run_guarded([&]() -> HRESULT { return f(); }) : element_gone;
        }
        // The captureless lambda becomes a plain function pointer that restores the type of `f`.
        // Both `call` and `f` stay on this thread's stack, which works because SendMessageW does
        // not return until the window's thread has handled the message. The result starts as
        // element_gone, so that is what the caller gets if the message cannot be delivered or
        // run_call finds the window gone.
        Call call{[](void* target) -> HRESULT {
                      return (*static_cast<std::remove_reference_t<F>*>(target))();
                  },
                  static_cast<void*>(&f), element_gone};
        SendMessageW(hwnd, call_message, secret, reinterpret_cast<LPARAM>(&call));
        return call.result;
    }

    // The client area's physical pixels of a rectangle of the content, on the screen.
    [[nodiscard]] UiaRect on_screen(const Rect& r) const {
        // The scroll offset is in content units, so it comes off before scaling. With scale 1.5,
        // offset 20 and a client origin at y 50, a rectangle at y 120 with height 40 lands at 50 +
        // 100 * 1.5 = 200 with height 60.
        const float scale = window->scale();
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        return {origin.x + r.x * scale, origin.y + (r.y - window->scroll_offset()) * scale,
                r.width * scale, r.height * scale};
    }

    // Treats lparam as a pointer to a Call, so handle() must have matched the secret beforehand.
    // With the window gone, the result keeps the element_gone it was created with.
    void run_call(LPARAM lparam) const {
        auto* call = reinterpret_cast<Call*>(lparam);
        if (alive()) call->result = call->run(call->f);
    }
};

namespace {

using Shared = AccessibilityServer::Shared;

// Shared by the two kinds of provider: the reference count.
class ComObject {
  protected:
    // Starts at one: the code that creates a provider owns that first reference and must pass it
    // on or release it. Atomic, because clients' references may be added and dropped on other
    // threads.
    std::atomic<ULONG> references_{1};
    // Virtual, so that `delete this` in release() destroys the whole provider and with it its
    // share of Shared.
    virtual ~ComObject() = default;
    ULONG add_ref() { return ++references_; }
    ULONG release() {
        // The decremented value is taken once and used for both the test and the return. Reading
        // references_ again could see another thread's change, or an object already deleted.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
};

class ControlProvider;
// Returns a new provider whose single reference belongs to the caller. It records the current
// generation, so it must be called on the window's thread. Declared here because RootProvider
// needs it ahead of the class it creates.
IRawElementProviderFragment* control_fragment(std::shared_ptr<Shared> shared, int index);

// The window itself, whose children are the controls.
class RootProvider final : public IRawElementProviderSimple,
                           public IRawElementProviderFragment,
                           public IRawElementProviderFragmentRoot,
                           ComObject {
  public:
    explicit RootProvider(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // COM identifies an object by its IUnknown pointer, and this class inherits one through
        // more than one interface. IUnknown is therefore answered through the same base each time.
        if (IsEqualIID(riid, __uuidof(IUnknown)) ||
            IsEqualIID(riid, __uuidof(IRawElementProviderSimple))) {
            *out = static_cast<IRawElementProviderSimple*>(this);
        } else if (IsEqualIID(riid, __uuidof(IRawElementProviderFragment))) {
            *out = static_cast<IRawElementProviderFragment*>(this);
        } else if (IsEqualIID(riid, __uuidof(IRawElementProviderFragmentRoot))) {
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        add_ref();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
        // Without the flag for COM threading, UI Automation may call on threads of its own, which
        // is why the methods that need the window go through on_window_thread.
        if (!out) return E_POINTER;
        *out = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    // The root supports no control pattern, which a null pointer with S_OK expresses.
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID, VARIANT* out) override {
        if (!out) return E_POINTER;
        VariantInit(out);  // the window's frame provider says it all: title, type and place
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Going through the window's thread also checks that the window exists, so hwnd is not
        // used once the server is gone. If the library lacks the function, the answer is null with
        // S_OK.
        return shared_->on_window_thread([&] {
            return shared_->uia.host_provider_from_hwnd
                       ? shared_->uia.host_provider_from_hwnd(shared_->hwnd, out)
                       : S_OK;
        });
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                       IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return shared_->on_window_thread([&] {
            const int n = shared_->count();
            // With no controls there is no first or last child, and n - 1 would be -1. The other
            // directions leave null as well: for a root hosted in a window, the parent and
            // siblings come from the host provider.
            if (n == 0) return S_OK;
            if (direction == NavigateDirection_FirstChild) *out = control_fragment(shared_, 0);
            if (direction == NavigateDirection_LastChild) *out = control_fragment(shared_, n - 1);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;  // the window's frame provider has the id of a hosted root
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
        if (!out) return E_POINTER;
        *out = {0, 0, 0, 0};  // the window's frame provider knows where it is
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override {
        // The Win32 SetFocus works on windows attached to the calling thread's message queue, so
        // it has to run on the window's thread. The leading :: selects it over this method of the
        // same name.
        return shared_->on_window_thread([&] {
            ::SetFocus(shared_->hwnd);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (!out) return E_POINTER;
        *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        // The pointer handed out carries a reference of its own, which the client releases.
        add_ref();
        return S_OK;
    }

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                       IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return shared_->on_window_thread([&] {
            // The reverse of Shared::on_screen: take off the client origin, divide by the scale,
            // then add the scroll offset. With scale 1.5 and offset 200, the client point (300,
            // 150) becomes (200, 300) in the content.
            POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
            ScreenToClient(shared_->hwnd, &p);
            const float scale = shared_->window->scale();
            const Point content{static_cast<float>(p.x) / scale,
                                static_cast<float>(p.y) / scale + shared_->window->scroll_offset()};
            // Runs from the last control down to index 0, so where two overlap the later one wins;
            // an empty list skips the body. When nothing is hit, the result is null with S_OK.
            for (int i = shared_->count(); i-- > 0;) {
                if (shared_->state.controls[static_cast<std::size_t>(i)].bounds.contains(content)) {
                    *out = control_fragment(shared_, i);
                    break;
                }
            }
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return shared_->on_window_thread([&] {
            // An index outside the list, negative ones included, counts as no focused control and
            // leaves the result null.
            const int focused = shared_->state.focused;
            if (focused >= 0 && focused < shared_->count()) {
                *out = control_fragment(shared_, focused);
            }
            return S_OK;
        });
    }

  private:
    // Shared in turn holds a reference to the root while active, so the two keep each other alive
    // until the server's destructor drops that reference.
    std::shared_ptr<Shared> shared_;
};

// One control, known by its place in reading order within one generation of the tree: when
// controls come or go, it answers that its element is gone.
class ControlProvider final : public IRawElementProviderSimple,
                              public IRawElementProviderFragment,
                              public InvokeProvider,
                              public ToggleProvider,
                              public SelectionItemProvider,
                              public RangeValueProvider,
                              public ValueProvider,
                              ComObject {
  public:
    // The generation is read through the member shared_, as the parameter has been moved from by
    // then. This relies on shared_ being declared before generation_.
    ControlProvider(std::shared_ptr<Shared> shared, int index)
        : shared_(std::move(shared)), generation_(shared_->generation), index_(index) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The pattern interfaces are given out whatever the control's role. The methods that read
        // or change the control therefore check the role themselves, through with_role or
        // with_choice.
        if (IsEqualIID(riid, __uuidof(IUnknown)) ||
            IsEqualIID(riid, __uuidof(IRawElementProviderSimple))) {
            *out = static_cast<IRawElementProviderSimple*>(this);
        } else if (IsEqualIID(riid, __uuidof(IRawElementProviderFragment))) {
            *out = static_cast<IRawElementProviderFragment*>(this);
        } else if (IsEqualIID(riid, iid_invoke_provider)) {
            *out = static_cast<InvokeProvider*>(this);
        } else if (IsEqualIID(riid, iid_toggle_provider)) {
            *out = static_cast<ToggleProvider*>(this);
        } else if (IsEqualIID(riid, iid_selection_item_provider)) {
            *out = static_cast<SelectionItemProvider*>(this);
        } else if (IsEqualIID(riid, iid_range_value_provider)) {
            *out = static_cast<RangeValueProvider*>(this);
        } else if (IsEqualIID(riid, iid_value_provider)) {
            *out = static_cast<ValueProvider*>(this);
        } else {
            return E_NOINTERFACE;
        }
        add_ref();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
        if (!out) return E_POINTER;
        *out = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID id, IUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return with_control([&](const AccessibleControl& c) {
            // The cast chooses the base that belongs to the pattern, so the client receives that
            // interface's own pointer. A slider offers two patterns, one for its level as a number
            // and one as text. A pattern that does not fit the role stays null with S_OK, which
            // means it is not supported.
            IUnknown* pattern = nullptr;
            switch (c.role) {
                case AccessibleRole::Button:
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
                // This reference is the client's. Without it, the client's later Release would
                // take away one that somebody else holds.
                pattern->AddRef();
                *out = pattern;
            }
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID id, VARIANT* out) override {
        if (!out) return E_POINTER;
        // Leaves the value at VT_EMPTY, which tells UI Automation that the property is not
        // supplied. Identifiers the switch does not know end that way, and so do those asked of
        // the wrong role, such as the toggle state of a slider.
        VariantInit(out);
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
                case UIA_AutomationIdPropertyId:
                    *out = bstr_variant(c.name);
                    break;
                case UIA_HelpTextPropertyId:
                    // A control without help text leaves the property unsupplied instead of
                    // returning an empty string.
                    if (!c.help.empty()) *out = bstr_variant(c.help);
                    break;
                case UIA_IsEnabledPropertyId:
                case UIA_IsKeyboardFocusablePropertyId:
                case UIA_IsControlElementPropertyId:
                case UIA_IsContentElementPropertyId:
                    *out = bool_variant(true);  // no control of the window is ever disabled
                    break;
                // Both conditions matter: the snapshot can name a focused control while another
                // window has the keyboard. GetFocus reports on the calling thread's message queue,
                // so the answer depends on running on the window's thread.
                case UIA_HasKeyboardFocusPropertyId:
                    *out = bool_variant(GetFocus() == shared_->hwnd &&
                                        shared_->state.focused == index_);
                    break;
                case UIA_IsOffscreenPropertyId: {
                    // Off screen means wholly above or below the view. With offset 100, a control
                    // at y 40 and height 50 has its bottom at 90 - 100 = -10 and is off screen. At
                    // y 60 its bottom is at 10, so the part still showing keeps it on screen.
                    // Horizontal position is not considered.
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
                case UIA_RangeValueValuePropertyId:
                    if (slider) *out = r8_variant(clamped_level(c.value, c.minimum));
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
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        // Null marks an element that has no window of its own.
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                       IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return with_control([&](const AccessibleControl&) {
            switch (direction) {
                // root_fragment() returns a pointer with a reference already added, which passes
                // straight to the client.
                case NavigateDirection_Parent:
                    *out = root_fragment();
                    break;
                // Siblings follow the order of the snapshot and do not wrap: the last control has
                // no next one and index 0 no previous one.
                case NavigateDirection_NextSibling:
                    if (index_ + 1 < shared_->count()) *out = control_fragment(shared_, index_ + 1);
                    break;
                case NavigateDirection_PreviousSibling:
                    if (index_ > 0) *out = control_fragment(shared_, index_ - 1);
                    break;
                default:
                    break;  // controls have no children
            }
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return with_control([&](const AccessibleControl&) {
            // The generation is part of the id, so a client cannot take a control for one that
            // earlier had the same index. Index 5 is {append_runtime_id, 3, 5} in generation 3 and
            // {append_runtime_id, 4, 5} after controls come or go.
            const int id[] = {append_runtime_id, static_cast<int>(generation_), index_};
            SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 3);
            if (!array) return E_OUTOFMEMORY;
            for (LONG i = 0; i < 3; ++i) {
                int value = id[i];
                // Copies the integer into the array, so the loop's local variable is enough as a
                // source.
                SafeArrayPutElement(array, &i, &value);
            }
            *out = array;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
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
            // Asks the window to move its focus. The snapshot's focused index is updated in
            // refreshed(), not here.
            shared_->window->focus(index_);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return with_control([&](const AccessibleControl&) {
            IRawElementProviderFragment* root = root_fragment();
            if (!root) return element_gone;
            // QueryInterface adds a reference for the client. The one from root_fragment() must
            // still be released afterwards, or the root provider would never be deleted.
            const HRESULT hr = root->QueryInterface(__uuidof(IRawElementProviderFragmentRoot),
                                                    reinterpret_cast<void**>(out));
            root->Release();
            return hr;
        });
    }

    // Invoke: the press happens after the call returns, as the pattern asks, so that a
    // client is never held up by what the button does.
    HRESULT STDMETHODCALLTYPE Invoke() override {
        return with_role(AccessibleRole::Button, [&](const AccessibleControl&) {
            // Carries the generation and index rather than a pointer, since this provider may be
            // deleted before the message arrives. handle() checks both again before it presses the
            // button.
            PostMessageW(shared_->hwnd, shared_->invoke_message, generation_,
                         static_cast<LPARAM>(index_));
            return S_OK;
        });
    }

    // Toggle
    HRESULT STDMETHODCALLTYPE Toggle() override {
        return with_role(AccessibleRole::CheckBox, [&](const AccessibleControl& c) {
            // Sends the state wanted, not a request to flip: 0 for a checked box, 1 for an
            // unchecked one.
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
        return with_choice([&](const AccessibleControl& c) {
            // Selecting the option that is already selected succeeds without acting on the window.
            if (!c.selected) shared_->window->act(index_, 0.0f);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE AddToSelection() override {
        // With exactly one option selected, adding the selected one changes nothing and succeeds;
        // adding another would make two and is refused.
        return with_choice(
            [&](const AccessibleControl& c) { return c.selected ? S_OK : invalid_operation; });
    }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override {
        // The mirror of AddToSelection: removing the selected option would leave the group with
        // none, so it is refused, while removing an unselected one is already done.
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
        return with_role(AccessibleRole::Slider, [&](const AccessibleControl& c) {
            // requested_level decides whether the number is acceptable; an empty result becomes
            // E_INVALIDARG and the window is not touched. A level equal to the one in the snapshot
            // succeeds without an action.
            const std::optional<float> level = requested_level(value, c.minimum);
            if (!level) return E_INVALIDARG;
            if (*level != c.value) shared_->window->act(index_, *level);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_Value(double* value) override {
        if (!value) return E_POINTER;
        return with_role(AccessibleRole::Slider, [&](const AccessibleControl& c) {
            *value = clamped_level(c.value, c.minimum);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) override {
        // Answered on the calling thread with no check of role or window, as nothing in the shared
        // state is read.
        if (!read_only) return E_POINTER;
        *read_only = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Maximum(double* value) override {
        return constant(value, slider_maximum);
    }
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
        // Tested before the text is converted, since to_utf8 receives the pointer.
        if (!text) return E_INVALIDARG;
        return with_role(AccessibleRole::Slider, [&](const AccessibleControl& c) {
            // The view points into the temporary string from to_utf8, which lives until the end of
            // this statement. The resulting float does not depend on it, but a view kept in a
            // variable of its own would dangle.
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
            *text = SysAllocString(to_wide(level_text(c.value, c.minimum)).c_str());
            // SysAllocString returns a string even for empty text, so null here means that the
            // allocation failed.
            return *text ? S_OK : E_OUTOFMEMORY;
        });
    }

  private:
    // Runs `f` with this control's description, on the window's thread; its element is gone
    // when the control is.
    template <typename F>
    HRESULT with_control(F f) {
        // The check and the use happen in one call on the window's thread, so no refresh can come
        // between them. `f` gets a reference into the snapshot, which refreshed() replaces: read
        // what is needed from it before calling something on the window that may lead to a
        // refresh.
        return shared_->on_window_thread([&]() -> HRESULT {
            if (!shared_->current(generation_, index_)) return element_gone;
            return f(shared_->state.controls[static_cast<std::size_t>(index_)]);
        });
    }
    template <typename F>
    HRESULT with_role(AccessibleRole role, F f) {
        // The role is tested after with_control has found the control, so an outdated provider
        // answers element_gone rather than not_supported.
        return with_control([&](const AccessibleControl& c) -> HRESULT {
            return c.role == role ? f(c) : not_supported;
        });
    }
    template <typename F>
    HRESULT with_choice(F f) {
        return with_control([&](const AccessibleControl& c) -> HRESULT {
            const bool choice =
                c.role == AccessibleRole::TabItem || c.role == AccessibleRole::RadioButton;
            return choice ? f(c) : not_supported;
        });
    }
    // For values that are the same for any slider; it reads no shared state and so needs no trip
    // to the window's thread.
    static HRESULT constant(double* out, double value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Adds a reference that the caller must release or hand on. Null when there is no root, which
    // get_FragmentRoot reports as element_gone.
    IRawElementProviderFragment* root_fragment() const {
        if (!shared_->root) return nullptr;
        IRawElementProviderFragment* root = nullptr;
        (void)reinterpret_cast<IUnknown*>(static_cast<IRawElementProviderSimple*>(shared_->root))
            ->QueryInterface(__uuidof(IRawElementProviderFragment),
                             reinterpret_cast<void**>(&root));
        return root;
    }

    std::shared_ptr<Shared> shared_;
    // With index_, fixed for the provider's life. A provider is not moved on to a new generation;
    // the client has to navigate again and gets a new one.
    unsigned generation_;
    int index_;
};

IRawElementProviderFragment* control_fragment(std::shared_ptr<Shared> shared, int index) {
    return new ControlProvider(std::move(shared), index);
}

// Takes over the caller's reference to the fragment and gives back one to the same object through
// the other interface. A new control provider goes from one reference to two and back to one, so a
// single Release later deletes it. Null in gives null out.
IRawElementProviderSimple* as_simple(IRawElementProviderFragment* fragment) {
    IRawElementProviderSimple* simple = nullptr;
    if (fragment) {
        (void)fragment->QueryInterface(__uuidof(IRawElementProviderSimple),
                                       reinterpret_cast<void**>(&simple));
        fragment->Release();
    }
    return simple;
}

WPARAM make_secret() {
    std::random_device device;
    // The cast has to come before the shift: the device yields an unsigned int, and shifting a
    // 32-bit value by 32 is undefined.
    return (static_cast<WPARAM>(device()) << 32) ^ device() ^ GetTickCount64();
}

}  // namespace

AccessibilityServer::AccessibilityServer(AccessibleWindow& window)
    : shared_(std::make_shared<Shared>()) {
    shared_->window = &window;
    shared_->hwnd = static_cast<HWND>(window.handle());
    // The thread that created the window, whichever one constructs the server. on_window_thread
    // compares against it to decide between a direct call and a message.
    shared_->thread = GetWindowThreadProcessId(shared_->hwnd, nullptr);
    // Windows gives the same number for the same string throughout a session, so servers of
    // several windows share these messages. Registration returns 0 when it fails, which handle()
    // allows for.
    shared_->call_message = RegisterWindowMessageW(L"Tenebryx.AccessibilityCall");
    shared_->invoke_message = RegisterWindowMessageW(L"Tenebryx.AccessibilityInvoke");
    shared_->secret = make_secret();
}

AccessibilityServer::~AccessibilityServer() {
    Shared& s = *shared_;
    // Cleared before UI Automation is told, so that a provider called during or after the
    // disconnect answers element_gone instead of reaching a window being destroyed. The pointer is
    // not guarded by a lock, so this must run on the window's thread.
    s.window = nullptr;
    if (!s.active) return;
    if (s.root) {
        auto* simple = static_cast<IRawElementProviderSimple*>(s.root);
        if (s.uia.disconnect_provider) (void)s.uia.disconnect_provider(simple);
        // Lets UI Automation drop what it holds for the window.
        (void)s.uia.return_raw_element_provider(s.hwnd, 0, 0, nullptr);
        // Giving up this reference breaks the ring between Shared and the root. The root is
        // deleted once clients have released theirs too, and Shared goes with its last owner.
        s.root = nullptr;
        simple->Release();
    }
}

// An empty result means that the message is not the server's and the window procedure should go on
// with it. A value is the finished reply.
std::optional<LRESULT> AccessibilityServer::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    Shared& s = *shared_;
    if (message == WM_GETOBJECT) {
        // Compares the low 32 bits as a signed number, because the upper half of a 64-bit LPARAM
        // need not be sign-extended. Requests for other objects are left to the caller and do not
        // load the library.
        if (static_cast<LONG>(lparam) != root_object_id || !activate()) return std::nullopt;
        return s.uia.return_raw_element_provider(s.hwnd, wparam, lparam,
                                                 static_cast<IRawElementProviderSimple*>(s.root));
    }
    // If registration failed, the stored number is 0, which is also WM_NULL; without the second
    // test, that message would be taken for a call. A wrong secret still gets 0 as the reply, but
    // lparam is not touched.
    if (message == s.call_message && s.call_message != 0) {
        if (wparam == s.secret) s.run_call(lparam);
        return 0;
    }
    if (message == s.invoke_message && s.invoke_message != 0) {
        const int index = static_cast<int>(lparam);
        // Controls may have come or gone while the message was queued. A press meant for
        // generation 3 is dropped in generation 4 rather than landing on whichever control now has
        // that index.
        if (s.current(static_cast<unsigned>(wparam), index)) {
            if (s.uia.listening()) {
                // The event goes out before the action, while the index still names the pressed
                // control. The action can change the tree, so it comes last and nothing in the
                // shared state is read after it.
                if (auto* simple = as_simple(control_fragment(shared_, index))) {
                    (void)s.uia.raise_automation_event(simple, invoked_event);
                    simple->Release();
                }
            }
            s.window->act(index, 0.0f);
        }
        return 0;
    }
    return std::nullopt;
}

// Safe to call repeatedly: once active, it returns at once and keeps the same root. It does the
// work that the constructor leaves out.
bool AccessibilityServer::activate() {
    Shared& s = *shared_;
    if (s.active) return true;
    if (!s.alive()) return false;
    s.uia = Uia::load();
    // active is still false here, so the next request tries to load the library again.
    if (!s.uia.usable()) return false;
    s.active = true;
    // Providers answer from this snapshot and refreshed() compares against it, so it has to be
    // filled before a client can get hold of the root.
    s.state = s.observe();
    // The reference that a new provider starts with is the one Shared keeps until the server's
    // destructor releases it.
    s.root = new RootProvider(shared_);
    return true;
}

// Activates the server if need be and returns the root with a reference added for the caller, or
// null when activation fails.
IRawElementProviderSimple* AccessibilityServer::root_provider() {
    if (!activate()) return nullptr;
    auto* root = static_cast<IRawElementProviderSimple*>(shared_->root);
    root->AddRef();
    return root;
}

// Compares the window with the last snapshot, stores the new one, then reports the differences.
// Before activation it does nothing, as there is no snapshot to compare with and no client to
// tell.
void AccessibilityServer::refreshed() {
    Shared& s = *shared_;
    if (!s.active || !s.alive()) return;
    AccessibleState next = s.observe();
    const AccessibleChanges changes = compare(s.state, next);
    // The old snapshot is kept aside because the property events below carry old values as well as
    // new ones.
    const AccessibleState before = std::move(s.state);
    s.state = std::move(next);
    // Raised before the events, because the control providers created below record the generation
    // and would otherwise be out of date at once. Like the snapshot, it is updated even when
    // nobody listens, since clients may still ask questions through providers they hold.
    if (changes.structure) ++s.generation;
    if (!s.uia.listening()) return;

    auto* root = static_cast<IRawElementProviderSimple*>(s.root);
    if (changes.structure && s.uia.raise_structure_changed) {
        (void)s.uia.raise_structure_changed(root, children_invalidated, nullptr, 0);
    }
    // change.control indexes both the old and the new list, so compare() must report property
    // changes only for positions present in both.
    for (const AccessibleChanges::Change& change : changes.properties) {
        IRawElementProviderSimple* simple = as_simple(control_fragment(shared_, change.control));
        if (!simple) continue;
        const AccessibleControl& was = before.controls[static_cast<std::size_t>(change.control)];
        const AccessibleControl& now = s.state.controls[static_cast<std::size_t>(change.control)];
        // Takes over both variants and clears them after the event, which frees the strings made
        // by bstr_variant. Callers pass fresh variants and must not use them again.
        auto raise = [&](PROPERTYID id, VARIANT old_value, VARIANT new_value) {
            (void)s.uia.raise_property_changed(simple, id, old_value, new_value);
            VariantClear(&old_value);
            VariantClear(&new_value);
        };
        switch (change.property) {
            case AccessibleProperty::Name:
                raise(UIA_NamePropertyId, bstr_variant(was.name), bstr_variant(now.name));
                break;
            case AccessibleProperty::Value:
                // A slider shows its level through two patterns, so one change raises two events,
                // as a number and as text. Both values are clamped as in the getters, so an event
                // agrees with what a client reads back.
                raise(UIA_RangeValueValuePropertyId,
                      r8_variant(clamped_level(was.value, was.minimum)),
                      r8_variant(clamped_level(now.value, now.minimum)));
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
                // The option losing the selection gets the property event alone; the selected
                // event goes to the one gaining it.
                if (now.selected)
                    (void)s.uia.raise_automation_event(simple, element_selected_event);
                break;
        }
        // Balances the reference from as_simple(). The provider served for this event and is
        // deleted here unless UI Automation or a client has kept it.
        simple->Release();
    }
    // Focus last, on the control as it is now; only while the window has the keyboard focus.
    if (changes.focus && GetFocus() == s.hwnd) {
        if (auto* simple = as_simple(control_fragment(shared_, *changes.focus))) {
            (void)s.uia.raise_automation_event(simple, focus_changed_event);
            simple->Release();
        }
    }
}

}  // namespace gui
