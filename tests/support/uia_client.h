#pragma once
// The system's UI Automation client, as a screen reader uses it: a node for a window, its
// children one after the other, and their properties. Loaded from
// uiautomationcore.dll at run time (MinGW has no import library for it); the declarations are
// written from the documented signatures.

#include <windows.h>

#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/handles_win32.h"
#include "gui/uia_declarations_win32.h"

// Handles of the client (MinGW declares them in a header C++ cannot read).
using HUIANODE = struct UiaNodeTag*;
using HUIAPATTERNOBJECT = struct UiaPatternTag*;

// A provider's answer for an element that no longer exists (UIA_E_ELEMENTNOTAVAILABLE).
inline const HRESULT uia_element_gone = static_cast<HRESULT>(0x80040201);

class UiaClient {
  public:
    UiaClient();
    [[nodiscard]] bool loaded() const { return node_from_handle_ != nullptr; }

    // A node the client holds; released with it.
    class Node {
      public:
        Node() = default;
        Node(const UiaClient* client, HUIANODE node) : client_(client), node_(node) {}
        Node(Node&& other) noexcept;
        Node& operator=(Node&& other) noexcept;
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
        ~Node();
        [[nodiscard]] explicit operator bool() const { return node_ != nullptr; }
        [[nodiscard]] HUIANODE get() const { return node_; }

      private:
        const UiaClient* client_ = nullptr;
        HUIANODE node_ = nullptr;
    };

    [[nodiscard]] Node from_window(HWND window) const;
    // The node in that direction, or an empty one (none there, or an error).
    [[nodiscard]] Node navigate(const Node& node, NavigateDirection direction) const;
    // Every child, first to last.
    [[nodiscard]] std::vector<Node> children(const Node& node) const;
    // Each child's name and control type, in order ("?" and 0 where one cannot be read).
    [[nodiscard]] std::vector<std::pair<std::wstring, int>> named_children(const Node& node) const;

    // A property as the client reads it; the HRESULT of the read in `result` when asked.
    [[nodiscard]] VARIANT property(const Node& node, PROPERTYID id,
                                   HRESULT* result = nullptr) const;
    [[nodiscard]] std::optional<std::wstring> text(const Node& node, PROPERTYID id) const;
    [[nodiscard]] std::optional<int> integer(const Node& node, PROPERTYID id) const;
    [[nodiscard]] std::optional<bool> flag(const Node& node, PROPERTYID id) const;
    [[nodiscard]] std::optional<double> number(const Node& node, PROPERTYID id) const;

    // The child of the window's tree with that name, or an empty node.
    [[nodiscard]] Node find(const Node& window, const std::wstring& name) const;

  private:
    struct Condition {
        int type;  // ConditionType_True
    };
    struct CacheRequest {
        Condition* view_condition;
        int scope;  // TreeScope
        PROPERTYID* properties;
        int property_count;
        PATTERNID* patterns;
        int pattern_count;
        int element_mode;  // AutomationElementMode
    };

    using NodeFromHandleFn = HRESULT(WINAPI*)(HWND, HUIANODE*);
    using NodeReleaseFn = BOOL(WINAPI*)(HUIANODE);
    using NavigateFn = HRESULT(WINAPI*)(HUIANODE, NavigateDirection, Condition*, CacheRequest*,
                                        SAFEARRAY**, BSTR*);
    using GetPropertyValueFn = HRESULT(WINAPI*)(HUIANODE, PROPERTYID, VARIANT*);
    using NodeFromVariantFn = HRESULT(WINAPI*)(VARIANT*, HUIANODE*);
    HMODULE library_ = nullptr;
    NodeFromHandleFn node_from_handle_ = nullptr;
    NodeReleaseFn node_release_ = nullptr;
    NavigateFn navigate_ = nullptr;
    GetPropertyValueFn get_property_value_ = nullptr;
    NodeFromVariantFn node_from_variant_ = nullptr;
};

// The control types, as the documentation numbers them.
inline constexpr int uia_button = 50000;
inline constexpr int uia_check_box = 50002;
inline constexpr int uia_radio_button = 50013;
inline constexpr int uia_slider = 50015;
inline constexpr int uia_tab_item = 50019;

// The window's providers themselves, from this process, for what Wine 8's client cannot do:
// hand out control patterns (its UiaGetPatternProvider is not implemented) and read the
// properties that come from them or from a fragment's rectangle (it answers E_NOTIMPL). A test
// asks the provider as the system's client would.
class WindowProviders {
  public:
    // Takes the reference to the window's root provider (HostWindow::automation_provider).
    explicit WindowProviders(void* root) {
        root_.Attach(static_cast<IRawElementProviderSimple*>(root));
    }
    [[nodiscard]] bool valid() const { return static_cast<bool>(root_); }

    // The control with that name, or none.
    [[nodiscard]] ComPtr<IRawElementProviderSimple> control(const std::wstring& name) const;
    [[nodiscard]] std::vector<std::wstring> names() const;

    // A property of the control with that name, as its provider answers (VT_EMPTY for none).
    [[nodiscard]] VARIANT property(const std::wstring& name, PROPERTYID id) const;
    [[nodiscard]] std::optional<std::wstring> text(const std::wstring& name, PROPERTYID id) const;
    [[nodiscard]] std::optional<int> integer(const std::wstring& name, PROPERTYID id) const;
    [[nodiscard]] std::optional<bool> flag(const std::wstring& name, PROPERTYID id) const;
    [[nodiscard]] std::optional<double> number(const std::wstring& name, PROPERTYID id) const;
    // Its bounding rectangle on the screen, physical pixels.
    [[nodiscard]] std::optional<UiaRect> rectangle(const std::wstring& name) const;

    // The pattern `T` of a control (through GetPatternProvider with `id`), or none.
    template <typename T>
    [[nodiscard]] ComPtr<T> pattern(IRawElementProviderSimple* control, PATTERNID id,
                                    const GUID& iid) const {
        ComPtr<T> out;
        ComPtr<IUnknown> unknown;
        if (control && SUCCEEDED(control->GetPatternProvider(id, unknown.GetAddressOf())) &&
            unknown) {
            (void)unknown->QueryInterface(iid, reinterpret_cast<void**>(out.GetAddressOf()));
        }
        return out;
    }

    // Acting on the control with that name; E_NOINTERFACE without the pattern.
    [[nodiscard]] HRESULT invoke(const std::wstring& name) const;
    [[nodiscard]] HRESULT toggle(const std::wstring& name) const;
    [[nodiscard]] HRESULT select(const std::wstring& name) const;
    [[nodiscard]] HRESULT set_range_value(const std::wstring& name, double value) const;
    [[nodiscard]] HRESULT set_value(const std::wstring& name, const wchar_t* value) const;
    [[nodiscard]] HRESULT set_focus(const std::wstring& name) const;

  private:
    ComPtr<IRawElementProviderSimple> root_;
};
