#include <windows.h>
// After windows.h, on which they depend.
#include <dbt.h>

#include "base/system_library.h"
#include "engine/monitor_events.h"

namespace {

constexpr const wchar_t* CLASS_NAME = L"TenebryxMonitorEvents";

// {E6F07B5F-EE97-4A90-B076-33F57BF4EAA7}: the device interface class of monitors.
constexpr GUID MONITOR_INTERFACE = {
    0xe6f07b5f, 0xee97, 0x4a90, {0xb0, 0x76, 0x33, 0xf5, 0x7b, 0xf4, 0xea, 0xa7}};
// {6FE69556-704A-47A0-8F24-C28D936FDA47}: the console display's power state (off, on, dimmed).
constexpr GUID CONSOLE_DISPLAY_STATE = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

constexpr DWORD NOTIFY_FOR_THIS_SESSION_ONLY = 0;
using RegisterSessionNotificationFn = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterSessionNotificationFn = BOOL(WINAPI*)(HWND);

struct Listener {
    MonitorEvents events;
    DisplayPower power;
};

void call(const std::function<void()>& f) {
    if (!f) return;
    // Nothing thrown here may cross into the system's dispatch.
    try {
        f();
    } catch (...) {
    }
}

bool is_wake(Listener& l, WPARAM event, LPARAM data) {
    if (event == PBT_APMRESUMEAUTOMATIC || event == PBT_APMRESUMESUSPEND) return true;
    if (event != PBT_POWERSETTINGCHANGE || data == 0) return false;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    if (!IsEqualGUID(setting->PowerSetting, CONSOLE_DISPLAY_STATE) ||
        setting->DataLength < sizeof(DWORD)) {
        return false;
    }
    DWORD state = 0;
    CopyMemory(&state, setting->Data, sizeof state);
    return l.power.woke(static_cast<DisplayPower::State>(state));
}

LRESULT CALLBACK listener_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* listener = reinterpret_cast<Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!listener) return DefWindowProcW(window, message, w, l);
    switch (message) {
        case WM_DISPLAYCHANGE:
            call(listener->events.displays_changed);
            break;
        case WM_DEVICECHANGE:
            if (w == DBT_DEVNODES_CHANGED || w == DBT_DEVICEARRIVAL ||
                w == DBT_DEVICEREMOVECOMPLETE) {
                call(listener->events.displays_changed);
            }
            return TRUE;
        case WM_POWERBROADCAST:
            if (is_wake(*listener, w, l)) call(listener->events.monitors_woke);
            return TRUE;
        case WM_WTSSESSION_CHANGE:
            if (w == WTS_SESSION_UNLOCK) call(listener->events.monitors_woke);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, w, l);
}

class Win32MonitorEventsWindow final : public MonitorEventsWindow {
  public:
    explicit Win32MonitorEventsWindow(MonitorEvents events)
        : listener_(std::make_unique<Listener>(Listener{std::move(events), {}})) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = listener_proc;
        wc.hInstance = instance;
        wc.lpszClassName = CLASS_NAME;
        RegisterClassW(&wc);  // fails harmlessly when the class exists
        // A top-level window, never shown: broadcasts reach top-level windows only.
        window_ =
            CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, CLASS_NAME, nullptr, WS_POPUP, 0,
                            0, 0, 0, nullptr, nullptr, instance, listener_.get());
        if (!window_) return;

        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = MONITOR_INTERFACE;
        devices_ = RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        power_ = RegisterPowerSettingNotification(window_, &CONSOLE_DISPLAY_STATE,
                                                  DEVICE_NOTIFY_WINDOW_HANDLE);
        const SystemLibrary wts = SystemLibrary::load(L"wtsapi32.dll");
        if (const auto reg =
                wts.function<RegisterSessionNotificationFn>("WTSRegisterSessionNotification")) {
            session_ = reg(window_, NOTIFY_FOR_THIS_SESSION_ONLY) != FALSE;
            unregister_session_ =
                wts.function<UnregisterSessionNotificationFn>("WTSUnRegisterSessionNotification");
        }
    }

    ~Win32MonitorEventsWindow() override {
        if (!window_) return;
        if (devices_) UnregisterDeviceNotification(devices_);
        if (power_) UnregisterPowerSettingNotification(power_);
        if (session_ && unregister_session_) unregister_session_(window_);
        DestroyWindow(window_);
    }

    Win32MonitorEventsWindow(const Win32MonitorEventsWindow&) = delete;
    Win32MonitorEventsWindow& operator=(const Win32MonitorEventsWindow&) = delete;

    [[nodiscard]] void* handle() const override { return window_; }

  private:
    std::unique_ptr<Listener> listener_;
    HWND window_ = nullptr;
    HDEVNOTIFY devices_ = nullptr;
    HPOWERNOTIFY power_ = nullptr;
    bool session_ = false;
    UnregisterSessionNotificationFn unregister_session_ = nullptr;
};

}  // namespace

std::unique_ptr<MonitorEventsWindow> listen_for_monitor_events(MonitorEvents events) {
    return std::make_unique<Win32MonitorEventsWindow>(std::move(events));
}
