#include "base/late_libraries_win32.h"

#include "base/system_library.h"

namespace {

// Each library is loaded once, by the first call that needs it, and stays loaded.
const SystemLibrary& ole32() {
    static const SystemLibrary library = SystemLibrary::load(L"ole32.dll");
    return library;
}

const SystemLibrary& oleaut32() {
    static const SystemLibrary library = SystemLibrary::load(L"oleaut32.dll");
    return library;
}

const SystemLibrary& shell32() {
    static const SystemLibrary library = SystemLibrary::load(L"shell32.dll");
    return library;
}

template <class Fn>
Fn from(const SystemLibrary& library, const char* symbol) {
    return library.function<Fn>(symbol);
}

}  // namespace

namespace late {

HRESULT co_initialize_ex(void* reserved, DWORD model) {
    using Fn = HRESULT(WINAPI*)(void*, DWORD);
    static const auto fn = from<Fn>(ole32(), "CoInitializeEx");
    return fn ? fn(reserved, model) : E_NOTIMPL;
}

void co_uninitialize() {
    using Fn = void(WINAPI*)();
    static const auto fn = from<Fn>(ole32(), "CoUninitialize");
    if (fn) fn();
}

void co_free_unused_libraries_ex(DWORD delay, DWORD reserved) {
    using Fn = void(WINAPI*)(DWORD, DWORD);
    static const auto fn = from<Fn>(ole32(), "CoFreeUnusedLibrariesEx");
    if (fn) fn(delay, reserved);
}

HRESULT co_create_instance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                           void** object) {
    using Fn = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);
    static const auto fn = from<Fn>(ole32(), "CoCreateInstance");
    if (fn) return fn(clsid, outer, context, iid, object);
    if (object) *object = nullptr;
    return E_NOTIMPL;
}

BSTR sys_alloc_string(const OLECHAR* text) {
    using Fn = BSTR(WINAPI*)(const OLECHAR*);
    static const auto fn = from<Fn>(oleaut32(), "SysAllocString");
    return fn ? fn(text) : nullptr;
}

HRESULT variant_clear(VARIANT* variant) {
    using Fn = HRESULT(WINAPI*)(VARIANT*);
    static const auto fn = from<Fn>(oleaut32(), "VariantClear");
    return fn ? fn(variant) : E_NOTIMPL;
}

SAFEARRAY* safe_array_create_vector(VARTYPE type, LONG lower_bound, ULONG count) {
    using Fn = SAFEARRAY*(WINAPI*)(VARTYPE, LONG, ULONG);
    static const auto fn = from<Fn>(oleaut32(), "SafeArrayCreateVector");
    return fn ? fn(type, lower_bound, count) : nullptr;
}

HRESULT safe_array_put_element(SAFEARRAY* array, LONG* indices, void* value) {
    using Fn = HRESULT(WINAPI*)(SAFEARRAY*, LONG*, void*);
    static const auto fn = from<Fn>(oleaut32(), "SafeArrayPutElement");
    return fn ? fn(array, indices, value) : E_NOTIMPL;
}

BOOL shell_notify_icon(DWORD message, NOTIFYICONDATAW* data) {
    using Fn = BOOL(WINAPI*)(DWORD, NOTIFYICONDATAW*);
    static const auto fn = from<Fn>(shell32(), "Shell_NotifyIconW");
    return fn ? fn(message, data) : FALSE;
}

HRESULT shell_notify_icon_get_rect(const NOTIFYICONIDENTIFIER* identifier, RECT* rect) {
    using Fn = HRESULT(WINAPI*)(const NOTIFYICONIDENTIFIER*, RECT*);
    static const auto fn = from<Fn>(shell32(), "Shell_NotifyIconGetRect");
    return fn ? fn(identifier, rect) : E_NOTIMPL;
}

UINT_PTR sh_app_bar_message(DWORD message, APPBARDATA* data) {
    using Fn = UINT_PTR(WINAPI*)(DWORD, APPBARDATA*);
    static const auto fn = from<Fn>(shell32(), "SHAppBarMessage");
    return fn ? fn(message, data) : 0;
}

}  // namespace late
