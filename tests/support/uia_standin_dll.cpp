// A stand-in uiautomationcore.dll for the tests of the events a provider raises: it answers the
// provider's side of UI Automation, says whether a client listens as the test tells it, and
// records every event raised, one line each, for the test to take. Wine's own library (8.0)
// says no client ever listens, so the events cannot be seen through it.
#include <windows.h>

#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex lock;
std::string events;
BOOL listening = FALSE;

std::string utf8(const wchar_t* text) {
    if (!text) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// In quotes. (Built by appending: GCC 12 warns wrongly about `"x" + std::string`.)
std::string quoted(const std::string& text) {
    std::string out(1, '"');
    out.append(text).push_back('"');
    return out;
}

std::string describe(const VARIANT& v) {
    char number[64];
    switch (v.vt) {
        case VT_BSTR:
            return quoted(utf8(v.bstrVal));
        case VT_I4:
            return std::to_string(v.lVal);
        case VT_BOOL:
            return v.boolVal ? "true" : "false";
        case VT_R8:
            std::snprintf(number, sizeof number, "%g", v.dblVal);
            return number;
        case VT_EMPTY:
            return "-";
        default:
            std::snprintf(number, sizeof number, "vt%u", static_cast<unsigned>(v.vt));
            return number;
    }
}

// The element an event is about, by its name (the root has none).
std::string name_of(IRawElementProviderSimple* provider) {
    if (!provider) return "(null)";
    VARIANT v;
    VariantInit(&v);
    std::string out = "(root)";
    if (SUCCEEDED(provider->GetPropertyValue(UIA_NamePropertyId, &v)) && v.vt == VT_BSTR) {
        out = quoted(utf8(v.bstrVal));
    }
    VariantClear(&v);
    return out;
}

void record(const std::string& line) {
    const std::lock_guard<std::mutex> hold(lock);
    events += line + "\n";
}

}  // namespace

extern "C" {

__declspec(dllexport) LRESULT WINAPI
    UiaReturnRawElementProvider(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) {
    return 0;
}

__declspec(dllexport) HRESULT WINAPI
    UiaHostProviderFromHwnd(HWND, IRawElementProviderSimple** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    return S_OK;
}

__declspec(dllexport) BOOL WINAPI UiaClientsAreListening() {
    const std::lock_guard<std::mutex> hold(lock);
    return listening;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationEvent(IRawElementProviderSimple* provider, int id) {
    record("event " + std::to_string(id) + " " + name_of(provider));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationPropertyChangedEvent(IRawElementProviderSimple* provider, int id,
                                           VARIANT old_value, VARIANT new_value) {
    record("property " + std::to_string(id) + " " + name_of(provider) + " " + describe(old_value) +
           " -> " + describe(new_value));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseStructureChangedEvent(IRawElementProviderSimple* provider, int type, int*, int) {
    record("structure " + std::to_string(type) + " " + name_of(provider));
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI UiaDisconnectProvider(IRawElementProviderSimple* provider) {
    record("disconnect " + name_of(provider));
    return S_OK;
}

// The test's side: whether a client listens from now on, and the events recorded since the
// last take (returned and forgotten; the length, or -1 when they do not fit).
__declspec(dllexport) void WINAPI StandinUiaListen(BOOL on) {
    const std::lock_guard<std::mutex> hold(lock);
    listening = on;
}

__declspec(dllexport) int WINAPI StandinUiaTake(char* out, int capacity) {
    const std::lock_guard<std::mutex> hold(lock);
    const int n = static_cast<int>(events.size());
    if (n + 1 > capacity) return -1;
    std::memcpy(out, events.c_str(), events.size() + 1);
    events.clear();
    return n;
}

}  // extern "C"
