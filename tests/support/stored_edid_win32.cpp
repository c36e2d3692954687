#include <windows.h>

#include "base/handles_win32.h"
#include "ddc/monitor_identity.h"
#include "support/stored_edid.h"

StoredEdid::StoredEdid(const std::array<std::uint8_t, 128>& edid) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesW(info.szDevice, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME)) return;
    std::string path;
    for (const wchar_t* c = device.DeviceID; *c; ++c) path += static_cast<char>(*c);
    const std::string instance = device_instance_of(path);
    if (instance.empty()) return;
    const std::string key = "SYSTEM\\CurrentControlSet\\Enum\\" + instance + "\\Device Parameters";
    key_ = std::wstring(key.begin(), key.end());
    UniqueKey k;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        k.put(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    stored_ = RegSetValueExW(k.get(), L"EDID", 0, REG_BINARY, edid.data(),
                             static_cast<DWORD>(edid.size())) == ERROR_SUCCESS;
}

StoredEdid::~StoredEdid() {
    if (stored_) RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key_.c_str(), L"EDID");
}
