#pragma once
// The functions of shell32, ole32 and oleaut32 the program calls, loaded from the system
// directory the first time one is called. None of them is needed before the window is on the
// screen (COM for the icon's decoding and for screen readers, the shell for the tray icon and
// the taskbar's place), and under some systems loading those libraries with the executable
// costs the start several milliseconds. Each behaves as the function it stands for; when the
// library or the function is missing, it fails as that function does (an error, null, FALSE).
// Included only by *_win32.cpp files.

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

namespace late {

// ole32
HRESULT co_initialize_ex(void* reserved, DWORD model);
void co_uninitialize();
void co_free_unused_libraries_ex(DWORD delay, DWORD reserved);
HRESULT co_create_instance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                           void** object);

// oleaut32
BSTR sys_alloc_string(const OLECHAR* text);
HRESULT variant_clear(VARIANT* variant);
SAFEARRAY* safe_array_create_vector(VARTYPE type, LONG lower_bound, ULONG count);
HRESULT safe_array_put_element(SAFEARRAY* array, LONG* indices, void* value);

// An empty VARIANT, as VariantInit leaves it (it touches nothing but the type, which it sets
// to VT_EMPTY); needs no library.
inline void variant_init(VARIANT* variant) {
    *variant = VARIANT{};
    variant->vt = VT_EMPTY;
}

// shell32
BOOL shell_notify_icon(DWORD message, NOTIFYICONDATAW* data);
HRESULT shell_notify_icon_get_rect(const NOTIFYICONIDENTIFIER* identifier, RECT* rect);
UINT_PTR sh_app_bar_message(DWORD message, APPBARDATA* data);

}  // namespace late
