#pragma once
// VARIANTs of the kinds UI Automation's properties take, made from the program's values. A
// BSTR variant owns its string: VariantClear frees it. Included only by *_win32.cpp files.

#include <windows.h>

#include <oleauto.h>

#include <string>

#include "base/utf.h"

namespace gui {

inline VARIANT bstr_variant(const std::string& utf8) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(to_wide(utf8).c_str());
    return v;
}

inline VARIANT i4_variant(int value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

inline VARIANT bool_variant(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

inline VARIANT r8_variant(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

}  // namespace gui
