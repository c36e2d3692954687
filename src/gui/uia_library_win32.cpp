/*
 * Fills a table with functions of uiautomationcore.dll found by name at run time, so that the
 * program needs no link to the library.
 */
#include "gui/uia_library_win32.h"

#include "base/system_library.h"

namespace gui::uia {

Library Library::load() {
    // This local ends with the function while the pointers live on in the result, so the module
    // has to stay loaded beyond it.
    const SystemLibrary library = SystemLibrary::load(L"uiautomationcore.dll");
    Library u;
    u.return_raw_element_provider =
        library.function<ReturnRawElementProviderFn>("UiaReturnRawElementProvider");
    u.host_provider_from_hwnd = library.function<HostProviderFromHwndFn>("UiaHostProviderFromHwnd");
    u.clients_are_listening = library.function<ClientsAreListeningFn>("UiaClientsAreListening");
    u.raise_automation_event = library.function<RaiseAutomationEventFn>("UiaRaiseAutomationEvent");
    u.raise_property_changed =
        library.function<RaisePropertyChangedFn>("UiaRaiseAutomationPropertyChangedEvent");
    u.raise_structure_changed =
        library.function<RaiseStructureChangedFn>("UiaRaiseStructureChangedEvent");
    u.disconnect_provider = library.function<DisconnectProviderFn>("UiaDisconnectProvider");
    return u;
}

}  // namespace gui::uia
