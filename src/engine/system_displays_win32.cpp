#include <windows.h>

#include "base/guard.h"
#include "base/utf.h"
#include "ddc/ddc_paths.h"
#include "engine/system_displays.h"

namespace {

template <std::size_t N>
std::string text_of(const wchar_t (&field)[N]) {
    return to_utf8(std::wstring_view(field, wcsnlen(field, N)));
}

BOOL CALLBACK collect_display(HMONITOR monitor, HDC, RECT*, LPARAM list) {
    return run_guarded([&] {
        reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
        return TRUE;
    });
}

}  // namespace

std::vector<SystemDisplay> system_displays() {
    std::vector<HMONITOR> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, collect_display,
                             reinterpret_cast<LPARAM>(&monitors)))
        return {};
    std::vector<SystemDisplay> displays;
    for (HMONITOR monitor : monitors) {
        SystemDisplay display;
        MONITORINFOEXW info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info)) {
            display.device_name = text_of(info.szDevice);
            display.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
            display.rect = ScreenRect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                                      info.rcMonitor.bottom};
            for (DWORD i = 0;; ++i) {
                DISPLAY_DEVICEW device{};
                device.cb = sizeof device;
                if (!EnumDisplayDevicesW(info.szDevice, i, &device, EDD_GET_DEVICE_INTERFACE_NAME))
                    break;
                if (!(device.StateFlags & DISPLAY_DEVICE_ACTIVE)) continue;
                SystemMonitorDevice found;
                found.interface_path = text_of(device.DeviceID);
                found.name = text_of(device.DeviceString);
                if (!found.interface_path.empty()) {
                    const EdidInfo edid = stored_edid(found.interface_path);
                    if (edid.valid) {
                        found.manufacturer = edid.manufacturer;
                        found.product_code = edid.product_code;
                        found.serial = edid.serial;
                        found.serial_text = edid.serial_text;
                        found.edid_name = edid.name;
                    }
                }
                display.monitors.push_back(std::move(found));
            }
        }
        displays.push_back(std::move(display));
    }
    return displays;
}
