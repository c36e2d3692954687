#pragma once
// What MinGW's headers lack of UI Automation (or declare where C++ cannot read it), written
// from the documented values and signatures: identifiers, and the control patterns'
// interfaces. Included only by *_win32.cpp files (and the Windows tests).

#include <windows.h>

#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

namespace gui::uia {

inline constexpr LONG root_object_id = -25;                             // UiaRootObjectId
inline constexpr int append_runtime_id = 3;                             // UiaAppendRuntimeId
inline const HRESULT element_gone = static_cast<HRESULT>(0x80040201);   // UIA_E_ELEMENTNOTAVAILABLE
inline const HRESULT not_supported = static_cast<HRESULT>(0x80040204);  // UIA_E_NOTSUPPORTED
inline const HRESULT invalid_operation =
    static_cast<HRESULT>(0x80131509);  // UIA_E_INVALIDOPERATION

inline constexpr CONTROLTYPEID button_control = 50000;
inline constexpr CONTROLTYPEID check_box_control = 50002;
inline constexpr CONTROLTYPEID radio_button_control = 50013;
inline constexpr CONTROLTYPEID slider_control = 50015;
inline constexpr CONTROLTYPEID tab_item_control = 50019;

inline constexpr EVENTID structure_changed_event = 20002;
inline constexpr EVENTID focus_changed_event = 20005;
inline constexpr EVENTID invoked_event = 20009;
inline constexpr EVENTID element_selected_event = 20012;

inline constexpr int children_invalidated = 2;  // StructureChangeType_ChildrenInvalidated
inline constexpr int toggle_off = 0;            // ToggleState_Off
inline constexpr int toggle_on = 1;             // ToggleState_On

inline constexpr GUID iid_invoke_provider{
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
inline constexpr GUID iid_toggle_provider{
    0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
inline constexpr GUID iid_selection_item_provider{
    0x2acad808, 0xb2d4, 0x452d, {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};
inline constexpr GUID iid_range_value_provider{
    0x36dc7aef, 0x33e6, 0x4691, {0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33}};
inline constexpr GUID iid_value_provider{
    0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

// The control patterns' interfaces, in their documented method order, each with its id.
struct InvokeProvider : IUnknown {
    static constexpr const GUID& iid = iid_invoke_provider;
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
struct ToggleProvider : IUnknown {
    static constexpr const GUID& iid = iid_toggle_provider;
    virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ToggleState(int* state) = 0;
};
struct SelectionItemProvider : IUnknown {
    static constexpr const GUID& iid = iid_selection_item_provider;
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) = 0;
};
struct RangeValueProvider : IUnknown {
    static constexpr const GUID& iid = iid_range_value_provider;
    virtual HRESULT STDMETHODCALLTYPE SetValue(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Maximum(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Minimum(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LargeChange(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SmallChange(double* value) = 0;
};
struct ValueProvider : IUnknown {
    static constexpr const GUID& iid = iid_value_provider;
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) = 0;
};

}  // namespace gui::uia
