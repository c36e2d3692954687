#pragma once
// uiautomationcore.dll's provider-side functions, loaded when a client first asks the window:
// a program nobody reads pays nothing. Included only by *_win32.cpp files.

#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

namespace gui::uia {

struct Library {
    using ReturnRawElementProviderFn = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM,
                                                        IRawElementProviderSimple*);
    using HostProviderFromHwndFn = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
    using ClientsAreListeningFn = BOOL(WINAPI*)();
    using RaiseAutomationEventFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);
    using RaisePropertyChangedFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, PROPERTYID, VARIANT,
                                                    VARIANT);
    using RaiseStructureChangedFn = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int*, int);
    using DisconnectProviderFn = HRESULT(WINAPI*)(IRawElementProviderSimple*);

    ReturnRawElementProviderFn return_raw_element_provider = nullptr;
    HostProviderFromHwndFn host_provider_from_hwnd = nullptr;
    ClientsAreListeningFn clients_are_listening = nullptr;
    RaiseAutomationEventFn raise_automation_event = nullptr;
    RaisePropertyChangedFn raise_property_changed = nullptr;
    RaiseStructureChangedFn raise_structure_changed = nullptr;
    DisconnectProviderFn disconnect_provider = nullptr;

    // Loads the library from the system directory; every function is null when it is absent.
    [[nodiscard]] static Library load();

    // Whether a provider can be handed out at all.
    [[nodiscard]] bool usable() const { return return_raw_element_provider != nullptr; }
    [[nodiscard]] bool listening() const {
        return clients_are_listening && clients_are_listening() != FALSE;
    }
};

}  // namespace gui::uia
