#include "support/uia_client.h"

#include <utility>

namespace {

template <typename Fn>
Fn entry(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                   : nullptr;
}

}  // namespace

UiaClient::UiaClient() {
    library_ = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    node_from_handle_ = entry<NodeFromHandleFn>(library_, "UiaNodeFromHandle");
    node_release_ = entry<NodeReleaseFn>(library_, "UiaNodeRelease");
    navigate_ = entry<NavigateFn>(library_, "UiaNavigate");
    get_property_value_ = entry<GetPropertyValueFn>(library_, "UiaGetPropertyValue");
    node_from_variant_ = entry<NodeFromVariantFn>(library_, "UiaHUiaNodeFromVariant");
}

UiaClient::Node::Node(Node&& other) noexcept
    : client_(other.client_), node_(std::exchange(other.node_, nullptr)) {}

UiaClient::Node& UiaClient::Node::operator=(Node&& other) noexcept {
    if (this != &other) {
        if (node_) client_->node_release_(node_);
        client_ = other.client_;
        node_ = std::exchange(other.node_, nullptr);
    }
    return *this;
}

UiaClient::Node::~Node() {
    if (node_) client_->node_release_(node_);
}

UiaClient::Node UiaClient::from_window(HWND window) const {
    HUIANODE node = nullptr;
    if (!node_from_handle_ || FAILED(node_from_handle_(window, &node))) return {};
    return {this, node};
}

UiaClient::Node UiaClient::navigate(const Node& node, NavigateDirection direction) const {
    if (!node || !navigate_) return {};
    Condition everything{0};  // ConditionType_True
    CacheRequest request{&everything,
                         1 /* TreeScope_Element */,
                         nullptr,
                         0,
                         nullptr,
                         0,
                         1 /* AutomationElementMode_Full */};
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    const HRESULT hr = navigate_(node.get(), direction, &everything, &request, &data, &structure);
    if (structure) SysFreeString(structure);
    if (FAILED(hr) || !data) return {};
    // The first element of the first row is the node found.
    VARIANT* values = nullptr;
    HUIANODE found = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(data, reinterpret_cast<void**>(&values)))) {
        if (FAILED(node_from_variant_(&values[0], &found))) found = nullptr;
        SafeArrayUnaccessData(data);
    }
    SafeArrayDestroy(data);
    return {this, found};
}

std::vector<UiaClient::Node> UiaClient::children(const Node& node) const {
    std::vector<Node> out;
    Node child = navigate(node, NavigateDirection_FirstChild);
    while (child) {
        Node next = navigate(child, NavigateDirection_NextSibling);
        out.push_back(std::move(child));
        child = std::move(next);
    }
    return out;
}

std::vector<std::pair<std::wstring, int>> UiaClient::named_children(const Node& node) const {
    std::vector<std::pair<std::wstring, int>> out;
    for (const Node& child : children(node)) {
        out.emplace_back(text(child, UIA_NamePropertyId).value_or(L"?"),
                         integer(child, UIA_ControlTypePropertyId).value_or(0));
    }
    return out;
}

VARIANT UiaClient::property(const Node& node, PROPERTYID id, HRESULT* result) const {
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr =
        node && get_property_value_ ? get_property_value_(node.get(), id, &v) : E_POINTER;
    if (result) *result = hr;
    return v;
}

std::optional<std::wstring> UiaClient::text(const Node& node, PROPERTYID id) const {
    VARIANT v = property(node, id);
    std::optional<std::wstring> out;
    if (v.vt == VT_BSTR) out = v.bstrVal ? std::wstring(v.bstrVal) : std::wstring();
    VariantClear(&v);
    return out;
}

std::optional<int> UiaClient::integer(const Node& node, PROPERTYID id) const {
    VARIANT v = property(node, id);
    std::optional<int> out;
    if (v.vt == VT_I4) out = v.lVal;
    VariantClear(&v);
    return out;
}

std::optional<bool> UiaClient::flag(const Node& node, PROPERTYID id) const {
    VARIANT v = property(node, id);
    std::optional<bool> out;
    if (v.vt == VT_BOOL) out = v.boolVal != VARIANT_FALSE;
    VariantClear(&v);
    return out;
}

std::optional<double> UiaClient::number(const Node& node, PROPERTYID id) const {
    VARIANT v = property(node, id);
    std::optional<double> out;
    if (v.vt == VT_R8) out = v.dblVal;
    VariantClear(&v);
    return out;
}

UiaClient::Node UiaClient::find(const Node& window, const std::wstring& name) const {
    for (Node& child : children(window)) {
        if (text(child, UIA_NamePropertyId) == name) return std::move(child);
    }
    return {};
}

namespace {

ComPtr<IRawElementProviderFragment> fragment_of(IUnknown* provider) {
    ComPtr<IRawElementProviderFragment> out;
    if (provider) {
        (void)provider->QueryInterface(IID_IRawElementProviderFragment,
                                       reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
    }
    return out;
}

ComPtr<IRawElementProviderSimple> simple_of(IUnknown* provider) {
    ComPtr<IRawElementProviderSimple> out;
    if (provider) {
        (void)provider->QueryInterface(IID_IRawElementProviderSimple,
                                       reinterpret_cast<void**>(out.ReleaseAndGetAddressOf()));
    }
    return out;
}

std::wstring name_of(IRawElementProviderSimple* provider) {
    VARIANT v;
    VariantInit(&v);
    std::wstring out;
    if (SUCCEEDED(provider->GetPropertyValue(UIA_NamePropertyId, &v)) && v.vt == VT_BSTR &&
        v.bstrVal) {
        out = v.bstrVal;
    }
    VariantClear(&v);
    return out;
}

template <typename F>
void each_child(IRawElementProviderSimple* root, F f) {
    ComPtr<IRawElementProviderFragment> parent = fragment_of(root);
    if (!parent) return;
    ComPtr<IRawElementProviderFragment> child;
    (void)parent->Navigate(NavigateDirection_FirstChild, child.ReleaseAndGetAddressOf());
    while (child) {
        ComPtr<IRawElementProviderSimple> simple = simple_of(child.Get());
        if (simple && !f(std::move(simple))) return;
        ComPtr<IRawElementProviderFragment> next;
        (void)child->Navigate(NavigateDirection_NextSibling, next.ReleaseAndGetAddressOf());
        child = std::move(next);
    }
}

}  // namespace

ComPtr<IRawElementProviderSimple> WindowProviders::control(const std::wstring& name) const {
    ComPtr<IRawElementProviderSimple> found;
    each_child(root_.Get(), [&](ComPtr<IRawElementProviderSimple> c) {
        if (name_of(c.Get()) != name) return true;
        found = std::move(c);
        return false;
    });
    return found;
}

std::vector<std::wstring> WindowProviders::names() const {
    std::vector<std::wstring> out;
    each_child(root_.Get(), [&](ComPtr<IRawElementProviderSimple> c) {
        out.push_back(name_of(c.Get()));
        return true;
    });
    return out;
}

HRESULT WindowProviders::invoke(const std::wstring& name) const {
    auto p = pattern<gui::uia::InvokeProvider>(control(name).Get(), UIA_InvokePatternId,
                                               gui::uia::iid_invoke_provider);
    return p ? p->Invoke() : E_NOINTERFACE;
}

HRESULT WindowProviders::toggle(const std::wstring& name) const {
    auto p = pattern<gui::uia::ToggleProvider>(control(name).Get(), UIA_TogglePatternId,
                                               gui::uia::iid_toggle_provider);
    return p ? p->Toggle() : E_NOINTERFACE;
}

HRESULT WindowProviders::select(const std::wstring& name) const {
    auto p = pattern<gui::uia::SelectionItemProvider>(
        control(name).Get(), UIA_SelectionItemPatternId, gui::uia::iid_selection_item_provider);
    return p ? p->Select() : E_NOINTERFACE;
}

HRESULT WindowProviders::set_range_value(const std::wstring& name, double value) const {
    auto p = pattern<gui::uia::RangeValueProvider>(control(name).Get(), UIA_RangeValuePatternId,
                                                   gui::uia::iid_range_value_provider);
    return p ? p->SetValue(value) : E_NOINTERFACE;
}

HRESULT WindowProviders::set_value(const std::wstring& name, const wchar_t* value) const {
    auto p = pattern<gui::uia::ValueProvider>(control(name).Get(), UIA_ValuePatternId,
                                              gui::uia::iid_value_provider);
    return p ? p->SetValue(value) : E_NOINTERFACE;
}

HRESULT WindowProviders::set_focus(const std::wstring& name) const {
    ComPtr<IRawElementProviderFragment> fragment = fragment_of(control(name).Get());
    return fragment ? fragment->SetFocus() : E_NOINTERFACE;
}

VARIANT WindowProviders::property(const std::wstring& name, PROPERTYID id) const {
    VARIANT v;
    VariantInit(&v);
    if (auto c = control(name)) {
        if (FAILED(c->GetPropertyValue(id, &v))) VariantInit(&v);
    }
    return v;
}

std::optional<std::wstring> WindowProviders::text(const std::wstring& name, PROPERTYID id) const {
    VARIANT v = property(name, id);
    std::optional<std::wstring> out;
    if (v.vt == VT_BSTR) out = v.bstrVal ? std::wstring(v.bstrVal) : std::wstring();
    VariantClear(&v);
    return out;
}

std::optional<int> WindowProviders::integer(const std::wstring& name, PROPERTYID id) const {
    VARIANT v = property(name, id);
    std::optional<int> out;
    if (v.vt == VT_I4) out = v.lVal;
    VariantClear(&v);
    return out;
}

std::optional<bool> WindowProviders::flag(const std::wstring& name, PROPERTYID id) const {
    VARIANT v = property(name, id);
    std::optional<bool> out;
    if (v.vt == VT_BOOL) out = v.boolVal != VARIANT_FALSE;
    VariantClear(&v);
    return out;
}

std::optional<double> WindowProviders::number(const std::wstring& name, PROPERTYID id) const {
    VARIANT v = property(name, id);
    std::optional<double> out;
    if (v.vt == VT_R8) out = v.dblVal;
    VariantClear(&v);
    return out;
}

std::optional<UiaRect> WindowProviders::rectangle(const std::wstring& name) const {
    ComPtr<IRawElementProviderFragment> fragment = fragment_of(control(name).Get());
    UiaRect r{};
    if (!fragment || FAILED(fragment->get_BoundingRectangle(&r))) return std::nullopt;
    return r;
}
