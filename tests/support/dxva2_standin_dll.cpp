// A stand-in for the system's dxva2.dll: the Monitor Configuration calls the program uses,
// answered for the "mc" monitors of the test's state file. Each monitor hangs on the display
// monitor its state names (the primary one unless told otherwise), as real displays each have
// their own physical monitors. Handles are handed out fresh on each enumeration, as the system
// does, and each destroy is logged so a test can see which handles the program released. A monitor
// with a delay takes that long over each Get and Set, without holding back the other monitors.
#include <windows.h>

#include <map>
#include <string>

#include "support/standin_dll.h"

namespace {

// Error codes as a monitor configuration driver reports them.
constexpr DWORD VCP_NOT_SUPPORTED = 0xC0262584;
constexpr DWORD I2C_ERROR = 0xC0262582;

#pragma pack(push, 1)
struct PhysicalMonitor {
    HANDLE handle;
    WCHAR description[128];
};
#pragma pack(pop)

std::map<HANDLE, std::string>& open_handles() {
    static std::map<HANDLE, std::string> handles;
    return handles;
}

std::uintptr_t next_handle = 0x5000;

// Whether a stand-in monitor hangs on a display monitor: display 0 is the primary one, display
// N the one named "\\.\DISPLAYN".
bool hangs_on(const StandinMonitor& m, HMONITOR monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return false;
    if (m.display == 0) return (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    return std::wstring(info.szDevice) == L"\\\\.\\DISPLAY" + std::to_wstring(m.display);
}

std::vector<StandinMonitor> listed(const std::vector<StandinMonitor>& all, HMONITOR monitor) {
    std::vector<StandinMonitor> mc;
    for (const auto& m : all) {
        if (m.path == "mc" && m.present && hangs_on(m, monitor)) mc.push_back(m);
    }
    return mc;
}

// The monitor behind a handle, by name, in the freshly loaded state.
StandinMonitor* find(std::vector<StandinMonitor>& all, HANDLE handle) {
    const auto it = open_handles().find(handle);
    if (it == open_handles().end()) return nullptr;
    for (auto& m : all) {
        if (m.path == "mc" && m.name == it->second) return &m;
    }
    return nullptr;
}

// A monitor's transfer time, looked up under the lock and waited for outside it.
void transfer_delay(HANDLE handle) {
    standin_transfer_delay([handle] {
        auto all = load_standin_monitors();
        const StandinMonitor* m = find(all, handle);
        return m ? m->delay_ms : 0;
    });
}

void log(std::int64_t start, const std::string& event, const std::string& monitor,
         std::vector<std::string> details) {
    log_standin_event(StandinEvent{start, standin_micros(), event, monitor, std::move(details)});
}

}  // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI
    GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD* count) {
    StandinGuard guard;
    if (!count || standin_path_broken("mc")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *count = static_cast<DWORD>(listed(load_standin_monitors(), monitor).size());
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI
    GetPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD size, PhysicalMonitor* array) {
    StandinGuard guard;
    const auto mc = listed(load_standin_monitors(), monitor);
    if (!array || size != mc.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (DWORD i = 0; i < size; ++i) {
        const HANDLE handle = reinterpret_cast<HANDLE>(next_handle++);
        open_handles()[handle] = mc[i].name;
        array[i].handle = handle;
        const std::wstring description(mc[i].name.begin(), mc[i].name.end());
        lstrcpynW(array[i].description, description.c_str(), 128);
    }
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI DestroyPhysicalMonitor(HANDLE handle) {
    StandinGuard guard;
    const auto it = open_handles().find(handle);
    if (it == open_handles().end()) {
        log(standin_micros(), "destroy-unknown", "-", {});
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    log(standin_micros(), "destroy", it->second, {});
    open_handles().erase(it);
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI DestroyPhysicalMonitors(DWORD size, PhysicalMonitor* array) {
    BOOL all = TRUE;
    for (DWORD i = 0; i < size; ++i) all = DestroyPhysicalMonitor(array[i].handle) && all;
    return all;
}

__declspec(dllexport) BOOL WINAPI
    GetVCPFeatureAndVCPFeatureReply(HANDLE handle, BYTE code, int* type, DWORD* current,
                                    DWORD* maximum) {
    const std::int64_t start = standin_micros();
    transfer_delay(handle);
    StandinGuard guard;
    auto all = load_standin_monitors();
    StandinMonitor* m = find(all, handle);
    const std::string name = m ? m->name : "-";
    DWORD error = 0;
    if (!m) {
        error = ERROR_INVALID_HANDLE;
    } else if (!m->present || m->failing) {
        error = I2C_ERROR;
    } else if (!m->value(code) || m->refuses(code)) {
        error = VCP_NOT_SUPPORTED;
    }
    log(start, "get", name, {hex_byte(code), error ? "fail" : "ok"});
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    if (type) *type = 1;  // a set parameter
    if (current) *current = *m->value(code);
    if (maximum) *maximum = m->maximum(code);
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI SetVCPFeature(HANDLE handle, BYTE code, DWORD value) {
    const std::int64_t start = standin_micros();
    transfer_delay(handle);
    StandinGuard guard;
    auto all = load_standin_monitors();
    StandinMonitor* m = find(all, handle);
    const std::string name = m ? m->name : "-";
    DWORD error = 0;
    if (!m) {
        error = ERROR_INVALID_HANDLE;
    } else if (!m->present || m->failing) {
        error = I2C_ERROR;
    } else if (!m->value(code) || m->refuses(code)) {
        error = VCP_NOT_SUPPORTED;
    } else if (m->write_failures > 0) {  // fails this time, not for ever
        --m->write_failures;
        save_standin_monitors(all);
        error = I2C_ERROR;
    } else {
        *m->value(code) = static_cast<std::uint16_t>(value);
        save_standin_monitors(all);
    }
    log(start, "set", name, {hex_byte(code), std::to_string(value), error ? "fail" : "ok"});
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
