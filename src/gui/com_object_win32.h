#pragma once
// The plumbing every COM object of ours shares: the reference count and QueryInterface over
// the interfaces it implements. Included only by *_win32.cpp files.
//
//     class Provider final
//         : public ComObject<IRawElementProviderSimple, IRawElementProviderFragment> {
//         ... the interfaces' own methods ...
//     };
//     ComPtr<IRawElementProviderSimple> p; p.Attach(new Provider(...));  // born with one reference

#include <windows.h>

#include <unknwn.h>

#include <atomic>

namespace gui {

// An interface's id: `Interface::iid` for the interfaces we declare ourselves, else the one
// the system's headers give it.
template <class Interface>
const GUID& interface_id() {
    if constexpr (requires { Interface::iid; }) {
        return Interface::iid;
    } else {
        return __uuidof(Interface);
    }
}

// Implements IUnknown for an object of `Interfaces` (the first also answers for IUnknown).
// An object starts with one reference, its creator's, and deletes itself when the last goes.
template <class First, class... Rest>
class ComObject : public First, public Rest... {
  public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, interface_id<First>())) {
            *out = static_cast<First*>(this);
        } else {
            (void)((IsEqualIID(riid, interface_id<Rest>()) &&
                    (*out = static_cast<Rest*>(this), true)) ||
                   ...);
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    virtual ~ComObject() = default;

  private:
    std::atomic<ULONG> references_{1};
};

}  // namespace gui
