#pragma once
// VARIANTs of the kinds UI Automation's properties take, made from the program's values. A
// BSTR variant owns its string: late::variant_clear frees it. Included only by *_win32.cpp files.

#include <windows.h>

#include <oleauto.h>

#include <string>

#include "base/late_libraries_win32.h"
#include "base/utf.h"

namespace gui {

inline VARIANT bstr_variant(const std::string& utf8) {
    VARIANT v;
    late::variant_init(&v);
    v.vt = VT_BSTR;
    v.bstrVal = late::sys_alloc_string(to_wide(utf8).c_str());
    return v;
}

inline VARIANT i4_variant(int value) {
    VARIANT v;
    late::variant_init(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

inline VARIANT bool_variant(bool value) {
    VARIANT v;
    late::variant_init(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

inline VARIANT r8_variant(double value) {
    VARIANT v;
    late::variant_init(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

}  // namespace gui
