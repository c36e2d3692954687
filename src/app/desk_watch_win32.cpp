#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/desk_watch.h"
#include "base/guard.h"
#include "base/handles_win32.h"
#include "base/system_library.h"
#include "base/utf.h"
#include "base/window_class_win32.h"

namespace {

constexpr UINT_PTR schedule_timer = 1;
constexpr UINT_PTR idle_timer = 2;
// Posted by the input hooks: the desk is back. The hooks do nothing more themselves.
constexpr UINT input_came = WM_APP + 40;

// CallNtPowerInformation's level for the system's execution state (SystemExecutionState).
constexpr int system_execution_state = 16;
using CallNtPowerInformationFn = LONG(WINAPI*)(int, PVOID, ULONG, PVOID, ULONG);

// Whether a program asks the system to keep the display on (a video playing). Where the
// system cannot say, it does not.
bool display_kept_on() {
    static const SystemLibrary powrprof = SystemLibrary::load(L"powrprof.dll");
    const auto call = powrprof.function<CallNtPowerInformationFn>("CallNtPowerInformation");
    if (!call) return false;
    ULONG state = 0;
    if (call(system_execution_state, nullptr, 0, &state, sizeof state) != 0) return false;
    return (state & ES_DISPLAY_REQUIRED) != 0;
}

std::string program_of(HWND window) {
    DWORD process_id = 0;
    if (!window || !GetWindowThreadProcessId(window, &process_id)) return {};
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
    if (!process) return {};
    wchar_t path[MAX_PATH * 2];
    DWORD length = static_cast<DWORD>(std::size(path));
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) return {};
    return to_utf8(std::wstring(path, length));
}

// A window that covers its whole monitor (the desktop and the shell's own do not count).
bool covers_its_monitor(HWND window) {
    if (!window || window == GetDesktopWindow() || window == GetShellWindow()) return false;
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return false;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    const RECT& m = monitor.rcMonitor;
    return rect.left <= m.left && rect.top <= m.top && rect.right >= m.right &&
           rect.bottom >= m.bottom;
}

class Win32DeskWatch;
// The one watch: the system's hooks carry no pointer of ours.
Win32DeskWatch* the_watch = nullptr;

class Win32DeskWatch final : public DeskWatch {
  public:
    Win32DeskWatch(HWND window, std::function<void(Message)> post)
        : window_(window), post_(std::move(post)) {
        the_watch = this;
    }
    ~Win32DeskWatch() override {
        unhook_foreground();
        unhook_input();
        the_watch = nullptr;
        DestroyWindow(window_);
    }

    void follow(const AppState& state) override {
        const Settings& s = state.settings;
        // The schedule's one timer: when it asked to be asked again.
        if (s.schedule.enabled) {
            const std::int64_t seconds =
                std::max<std::int64_t>(state.schedule_state.ask_again_in_seconds, 1);
            SetTimer(window_, schedule_timer,
                     static_cast<UINT>(std::min<std::int64_t>(seconds * 1000, 0x7FFFFFFF)),
                     nullptr);
        } else {
            KillTimer(window_, schedule_timer);
        }

        const PresenceRules& rules = s.presence;
        // The page offers the last program in front for a new rule: watched while it shows.
        const bool watch = rules.idle.enabled || rules.pause_when_full_screen ||
                           !rules.programs.empty() || state.schedule_shown;
        const bool rules_changed = !rules_seen_ || *rules_seen_ != rules;
        rules_seen_ = rules;
        if (watch && !foreground_hook_) {
            hook_foreground();
            tell();
        } else if (!watch && foreground_hook_) {
            unhook_foreground();
        } else if (watch && rules_changed) {
            tell();
        }

        if (state.idle_check_at_ms && rules.idle.enabled) {
            const std::int64_t left =
                *state.idle_check_at_ms - static_cast<std::int64_t>(GetTickCount64());
            SetTimer(window_, idle_timer,
                     static_cast<UINT>(std::clamp<std::int64_t>(left + 100, 100, 0x7FFFFFFF)),
                     nullptr);
        } else {
            KillTimer(window_, idle_timer);
        }

        // The first input after being away brings the level back: heard only while away.
        if (state.presence.away && !keyboard_hook_) {
            hook_input();
            // An input that came between the look that found the desk away and the hooks
            // would wait for the next one: the system's last input says whether one came.
            if (last_input_ms(GetTickCount64()) > state.desk.last_input_ms) input();
        } else if (!state.presence.away && keyboard_hook_) {
            unhook_input();
        }
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
            case WM_TIMER:
                if (wparam == schedule_timer) {
                    KillTimer(window_, schedule_timer);
                    post_(msg::ClockChanged{});
                } else if (wparam == idle_timer) {
                    KillTimer(window_, idle_timer);
                    tell();
                }
                return 0;
            case WM_TIMECHANGE:
                post_(msg::ClockChanged{});
                return 0;
            case WM_POWERBROADCAST:
                if (wparam == PBT_APMRESUMEAUTOMATIC || wparam == PBT_APMRESUMESUSPEND) {
                    post_(msg::ClockChanged{});
                    if (foreground_hook_) tell();
                }
                return TRUE;
            case input_came:
                unhook_input();
                tell();
                return 0;
            case WM_CLOSE:
                return 0;  // lives as long as the process
            default:
                return DefWindowProcW(window_, message, wparam, lparam);
        }
    }

    void foreground_changed() {
        // The same window told again says nothing new.
        const HWND front = GetForegroundWindow();
        if (front == last_front_) return;
        last_front_ = front;
        rehook_location();
        tell();
    }

    void location_changed(HWND window) {
        if (window != GetForegroundWindow()) return;
        // A window being dragged moves many times: only a change of full screen counts.
        if (covers_its_monitor(window) != last_full_screen_) tell();
    }

    void input() {
        // Once is enough: the hooks go as soon as the window takes the word.
        if (input_heard_) return;
        input_heard_ = true;
        PostMessageW(window_, input_came, 0, 0);
    }

  private:
    // The last input, on the clock of `now` (the system's tick count); now when unknown.
    static std::int64_t last_input_ms(ULONGLONG now) {
        LASTINPUTINFO last{};
        last.cbSize = sizeof last;
        if (!GetLastInputInfo(&last)) return static_cast<std::int64_t>(now);
        // The last input's tick is 32 bits: its distance from now is right across a wrap.
        const DWORD since = static_cast<DWORD>(now) - last.dwTime;
        return static_cast<std::int64_t>(now) - static_cast<std::int64_t>(since);
    }

    // Reports the desk as it is now.
    void tell() {
        msg::DeskChanged changed;
        DeskState& desk = changed.desk;
        const ULONGLONG now = GetTickCount64();
        desk.now_ms = static_cast<std::int64_t>(now);
        desk.last_input_ms = last_input_ms(now);
        const HWND front = GetForegroundWindow();
        DWORD process_id = 0;
        if (front) GetWindowThreadProcessId(front, &process_id);
        desk.foreground_program = program_of(front);
        desk.foreground_full_screen = covers_its_monitor(front);
        desk.display_kept_on = display_kept_on();
        if (process_id != GetCurrentProcessId() && !desk.foreground_program.empty()) {
            changed.other_program = std::string(executable_name(desk.foreground_program));
        }
        last_full_screen_ = desk.foreground_full_screen;
        post_(std::move(changed));
    }

    void hook_foreground();
    void unhook_foreground() {
        foreground_hook_.reset();
        location_hook_.reset();
        last_front_ = nullptr;
    }
    void rehook_location();
    void hook_input();
    void unhook_input() {
        keyboard_hook_.reset();
        mouse_hook_.reset();
    }

    HWND window_;
    std::function<void(Message)> post_;
    std::optional<PresenceRules> rules_seen_;
    UniqueWinEventHook foreground_hook_;
    UniqueWinEventHook location_hook_;
    HWND last_front_ = nullptr;
    UniqueHook keyboard_hook_;
    UniqueHook mouse_hook_;
    bool last_full_screen_ = false;
    bool input_heard_ = false;
};

void CALLBACK foreground_event(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    run_guarded([] {
        if (the_watch) the_watch->foreground_changed();
    });
}

void CALLBACK location_event(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                             DWORD) {
    run_guarded([&] {
        if (the_watch && object == OBJID_WINDOW && child == CHILDID_SELF)
            the_watch->location_changed(window);
    });
}

LRESULT CALLBACK input_hook(int code, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&]() -> LRESULT {
        if (code == HC_ACTION && the_watch) the_watch->input();
        return CallNextHookEx(nullptr, code, wparam, lparam);
    });
}

void Win32DeskWatch::hook_foreground() {
    foreground_hook_.reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND,
                                           nullptr, foreground_event, 0, 0, WINEVENT_OUTOFCONTEXT));
    last_front_ = GetForegroundWindow();
    rehook_location();
}

void Win32DeskWatch::rehook_location() {
    location_hook_.reset();
    DWORD process_id = 0;
    const HWND front = GetForegroundWindow();
    if (!front || !GetWindowThreadProcessId(front, &process_id) ||
        process_id == GetCurrentProcessId())
        return;
    // The size of the program in front only: every window of every program moving (and the
    // pointer) would wake us for nothing.
    location_hook_.reset(SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE,
                                         nullptr, location_event, process_id, 0,
                                         WINEVENT_OUTOFCONTEXT));
}

void Win32DeskWatch::hook_input() {
    input_heard_ = false;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    keyboard_hook_.reset(SetWindowsHookExW(WH_KEYBOARD_LL, input_hook, instance, 0));
    mouse_hook_.reset(SetWindowsHookExW(WH_MOUSE_LL, input_hook, instance, 0));
}

LRESULT CALLBACK desk_watch_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return run_guarded([&]() -> LRESULT {
        if (the_watch) return the_watch->handle(message, wparam, lparam);
        return DefWindowProcW(window, message, wparam, lparam);
    });
}

}  // namespace

std::unique_ptr<DeskWatch> DeskWatch::create(std::function<void(Message)> post) {
    if (!register_window_class(desk_watch_window_class, desk_watch_proc)) return nullptr;
    // A top-level window, never shown: a change of the clock and the power's news are
    // broadcast to top-level windows only.
    const HWND window =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, desk_watch_window_class, L"", WS_POPUP,
                        0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return nullptr;
    return std::make_unique<Win32DeskWatch>(window, std::move(post));
}

WallClock system_wall_clock() {
    FILETIME utc_file{};
    GetSystemTimeAsFileTime(&utc_file);
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    FileTimeToSystemTime(&utc_file, &utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    FILETIME local_file{};
    SystemTimeToFileTime(&local, &local_file);
    const auto ticks = [](const FILETIME& f) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(f.dwHighDateTime) << 32) |
                                         f.dwLowDateTime);
    };
    // One reading of the time, seen in UTC and locally: their distance is the offset in force.
    const std::int64_t offset_100ns = ticks(local_file) - ticks(utc_file);
    WallClock clock;
    clock.date = {local.wYear, local.wMonth, local.wDay};
    clock.second_of_day = local.wHour * 3600 + local.wMinute * 60 + local.wSecond;
    clock.utc_offset_minutes =
        static_cast<int>((offset_100ns + (offset_100ns >= 0 ? 1 : -1) * 300'000'000) / 600'000'000);
    return clock;
}
