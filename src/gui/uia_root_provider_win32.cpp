/*
 * Answers UI Automation's calls about the window as a whole and is where a client enters the tree
 * of controls. From here it reaches a control as the first or last child, by a point on the screen
 * or by the focus, and each way hands out a new control provider tied to the present generation.
 * What reads the shared state does so through on_window_thread, which answers element_gone once
 * the window is gone.
 */
#include "base/late_libraries_win32.h"
#include "gui/com_object_win32.h"
#include "gui/uia_providers_win32.h"

namespace gui {

namespace {

using namespace uia;

// The window itself. The window's frame provider (the system's, found through the host) says
// what the window is and where; this one adds the controls as its children.
class RootProvider final : public ComObject<IRawElementProviderSimple, IRawElementProviderFragment,
                                            IRawElementProviderFragmentRoot> {
  public:
    explicit RootProvider(std::shared_ptr<AccessibilityShared> shared)
        : shared_(std::move(shared)) {}

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
        if (!out) return E_POINTER;
        *out = ProviderOptions_ServerSideProvider;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** out) override {
        // The window as a whole offers no pattern of its own, whatever the id; null with S_OK says
        // so.
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID, VARIANT* out) override {
        if (!out) return E_POINTER;
        late::variant_init(out);  // the window's frame provider says it all: title, type and place
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // UI Automation joins the host's answers to this provider's, which is why other methods
        // here can leave theirs empty. When the library lacks the function, the answer is S_OK
        // with null.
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
            // Without this the last child of an empty window would be index -1. With a single
            // control, first and last child are both index 0. Other directions leave null, as the
            // host places the window among its parent and siblings.
            if (n == 0) return S_OK;
            if (direction == NavigateDirection_FirstChild) {
                *out = make_control_provider(shared_, 0).Detach();
            }
            if (direction == NavigateDirection_LastChild) {
                *out = make_control_provider(shared_, n - 1).Detach();
            }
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
        // The leading colons reach the Win32 function, as the plain name is this method. Win32
        // sets the focus only to a window of the calling thread, hence the trip.
        return shared_->on_window_thread([&] {
            ::SetFocus(shared_->hwnd);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (!out) return E_POINTER;
        *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        // The caller gets a reference of its own to this same object and releases it.
        AddRef();
        return S_OK;
    }

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                       IRawElementProviderFragment** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return shared_->on_window_thread([&] {
            POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
            ScreenToClient(shared_->hwnd, &p);
            const float scale = shared_->window->scale();
            // From client pixels to the content's coordinates: divide by the scale, then add the
            // scroll offset. At a scale of 2 and an offset of 30, the client point (100, 40)
            // becomes (50, 50).
            const Point content{static_cast<float>(p.x) / scale,
                                static_cast<float>(p.y) / scale + shared_->window->scroll_offset()};
            // Runs from the last control to the first, so that where bounds overlap the later one
            // in reading order is found. The test comes before the decrement: with 3 controls i is
            // 2, 1, 0, and with none the body does not run. A point on no control leaves null with
            // S_OK.
            for (int i = shared_->count(); i-- > 0;) {
                if (shared_->state.controls[static_cast<std::size_t>(i)].bounds.contains(content)) {
                    *out = make_control_provider(shared_, i).Detach();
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
            // An index outside the list means that no control has the focus, and the answer stays
            // null. This tells which control the window holds as focused, whether or not the
            // window has the keyboard.
            const int focused = shared_->state.focused;
            if (focused >= 0 && focused < shared_->count()) {
                *out = make_control_provider(shared_, focused).Detach();
            }
            return S_OK;
        });
    }

  private:
    // Where the shared state's root holds this provider, the two keep each other alive until that
    // root is reset.
    std::shared_ptr<AccessibilityShared> shared_;
};

}  // namespace

ComPtr<IRawElementProviderSimple> make_root_provider(std::shared_ptr<AccessibilityShared> shared) {
    ComPtr<IRawElementProviderSimple> root;
    root.Attach(new RootProvider(std::move(shared)));
    return root;
}

}  // namespace gui
