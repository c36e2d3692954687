#include <windows.h>
// After windows.h, on which it depends.
#include <physicalmonitorenumerationapi.h>

#include <cwchar>
#include <mutex>
#include <optional>

#include "base/guard.h"
#include "base/handles_win32.h"
#include "base/system_library.h"
#include "base/utf.h"
#include "ddc/ddc_paths.h"
#include "ddc/edid.h"
#include "ddc/monitor_identity.h"

namespace {

// The low-level monitor configuration functions of dxva2.dll, declared from their documented
// signatures (the toolchain has no header for the VCP calls).
enum class McVcpCodeType : int { Momentary = 0, SetParameter = 1 };
using GetNumberOfPhysicalMonitorsFn = BOOL(WINAPI*)(HMONITOR, DWORD*);
using GetPhysicalMonitorsFn = BOOL(WINAPI*)(HMONITOR, DWORD, PHYSICAL_MONITOR*);
using DestroyPhysicalMonitorFn = BOOL(WINAPI*)(HANDLE);
using GetVcpFeatureFn = BOOL(WINAPI*)(HANDLE, BYTE, McVcpCodeType*, DWORD*, DWORD*);
using SetVcpFeatureFn = BOOL(WINAPI*)(HANDLE, BYTE, DWORD);

struct Dxva2 {
    GetNumberOfPhysicalMonitorsFn count = nullptr;
    GetPhysicalMonitorsFn physical_monitors = nullptr;
    DestroyPhysicalMonitorFn destroy = nullptr;
    GetVcpFeatureFn get_vcp = nullptr;
    SetVcpFeatureFn set_vcp = nullptr;

    [[nodiscard]] bool complete() const {
        return count && physical_monitors && destroy && get_vcp && set_vcp;
    }
};

// Loaded when first needed and kept for the life of the process; a failed load is tried
// again at the next enumeration.
const Dxva2* dxva2() {
    static std::mutex guard;
    static std::optional<Dxva2> api;
    std::lock_guard lock(guard);
    if (!api) {
        const SystemLibrary library = SystemLibrary::load(L"dxva2.dll");
        Dxva2 d;
        d.count = library.function<GetNumberOfPhysicalMonitorsFn>(
            "GetNumberOfPhysicalMonitorsFromHMONITOR");
        d.physical_monitors =
            library.function<GetPhysicalMonitorsFn>("GetPhysicalMonitorsFromHMONITOR");
        d.destroy = library.function<DestroyPhysicalMonitorFn>("DestroyPhysicalMonitor");
        d.get_vcp = library.function<GetVcpFeatureFn>("GetVCPFeatureAndVCPFeatureReply");
        d.set_vcp = library.function<SetVcpFeatureFn>("SetVCPFeature");
        if (d.complete()) api = d;
    }
    return api ? &*api : nullptr;
}

Failure<DdcError> last_error() {
    const DWORD code = GetLastError();
    return fail(DdcError{DdcError::Source::System, static_cast<std::int64_t>(code),
                         "Monitor Configuration error " + std::to_string(code)});
}

// One physical monitor handle; destroying the channel destroys the handle.
class PhysicalMonitorChannel final : public VcpChannel {
  public:
    PhysicalMonitorChannel(const Dxva2& api, HANDLE handle) : api_(api), handle_(handle) {}
    PhysicalMonitorChannel(const PhysicalMonitorChannel&) = delete;
    PhysicalMonitorChannel& operator=(const PhysicalMonitorChannel&) = delete;
    ~PhysicalMonitorChannel() override { api_.destroy(handle_); }

    VcpReadResult read(VcpCode code) override {
        McVcpCodeType type = McVcpCodeType::SetParameter;
        DWORD current = 0;
        DWORD maximum = 0;
        if (api_.get_vcp(handle_, static_cast<BYTE>(code), &type, &current, &maximum) != TRUE) {
            return last_error();
        }
        return VcpReading{static_cast<std::uint16_t>(current & 0xFFFF),
                          static_cast<std::uint16_t>(maximum & 0xFFFF),
                          static_cast<std::uint8_t>(type == McVcpCodeType::Momentary ? 1 : 0)};
    }

    VcpWriteResult write(VcpCode code, std::uint16_t value) override {
        if (api_.set_vcp(handle_, static_cast<BYTE>(code), value) != TRUE) return last_error();
        return {};
    }

  private:
    const Dxva2& api_;
    HANDLE handle_;
};

BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, RECT*, LPARAM list) {
    return run_guarded([&] {
        reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
        return TRUE;
    });
}

std::string description_of(const PHYSICAL_MONITOR& monitor) {
    const wchar_t* text = monitor.szPhysicalMonitorDescription;
    const std::size_t capacity = sizeof monitor.szPhysicalMonitorDescription / sizeof(wchar_t);
    return to_utf8(std::wstring_view(text, wcsnlen(text, capacity)));
}

template <std::size_t N>
std::string text_of(const wchar_t (&field)[N]) {
    return to_utf8(std::wstring_view(field, wcsnlen(field, N)));
}

// Who the physical monitors of one display monitor are. The system lists the active monitor
// devices of the display monitor's adapter output in the order of its physical monitors; a
// physical monitor without a device of its own is named by its place.
std::vector<MonitorIdentity> identities_of(HMONITOR monitor,
                                           const std::vector<PHYSICAL_MONITOR>& physical) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    const bool known = GetMonitorInfoW(monitor, &info) != FALSE;
    std::vector<DISPLAY_DEVICEW> devices;
    for (DWORD i = 0; known; ++i) {
        DISPLAY_DEVICEW device{};
        device.cb = sizeof device;
        if (!EnumDisplayDevicesW(info.szDevice, i, &device, EDD_GET_DEVICE_INTERFACE_NAME)) break;
        if (device.StateFlags & DISPLAY_DEVICE_ACTIVE) devices.push_back(device);
    }
    std::vector<MonitorIdentity> identities;
    for (std::size_t i = 0; i < physical.size(); ++i) {
        std::string path;
        EdidInfo edid;
        if (i < devices.size() && devices[i].DeviceID[0] != 0) {
            path = text_of(devices[i].DeviceID);
            edid = stored_edid(path);
        } else {
            path = (known ? text_of(info.szDevice) : std::string("\\\\.\\DISPLAY")) + "\\Monitor" +
                   std::to_string(i);
        }
        identities.push_back(make_identity(edid, path, description_of(physical[i])));
    }
    return identities;
}

}  // namespace

EdidInfo stored_edid(const std::string& interface_path) {
    const std::string instance = device_instance_of(interface_path);
    if (instance.empty()) return {};
    const std::wstring key =
        to_wide("SYSTEM\\CurrentControlSet\\Enum\\" + instance + "\\Device Parameters");
    UniqueKey parameters;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, parameters.put()) !=
        ERROR_SUCCESS) {
        return {};
    }
    std::uint8_t edid[512] = {};
    DWORD size = sizeof edid;
    DWORD type = 0;
    const LONG read = RegQueryValueExW(parameters.get(), L"EDID", nullptr, &type, edid, &size);
    if (read != ERROR_SUCCESS || type != REG_BINARY) return {};
    return parse_edid(std::span<const std::uint8_t>(edid, size));
}

std::vector<DdcDisplay> monitor_configuration_displays() {
    const Dxva2* api = dxva2();
    if (!api) return {};
    std::vector<HMONITOR> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, collect_monitor,
                             reinterpret_cast<LPARAM>(&monitors))) {
        return {};
    }
    std::vector<DdcDisplay> displays;
    for (HMONITOR monitor : monitors) {
        DWORD count = 0;
        // A failure drops the whole path for this pass: returning releases what was opened.
        if (!api->count(monitor, &count)) return {};
        if (count == 0) continue;
        std::vector<PHYSICAL_MONITOR> physical(count);
        if (!api->physical_monitors(monitor, count, physical.data())) return {};
        std::vector<MonitorIdentity> identities = identities_of(monitor, physical);
        for (std::size_t i = 0; i < physical.size(); ++i) {
            displays.emplace_back(
                DdcBackend::MonitorConfiguration, description_of(physical[i]),
                std::make_unique<PhysicalMonitorChannel>(*api, physical[i].hPhysicalMonitor),
                std::move(identities[i]));
        }
    }
    return displays;
}
