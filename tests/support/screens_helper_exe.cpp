// A helper of the screen-change test, run inside Wine's virtual desktop where the program
// under test runs (a window of another desktop cannot be seen from outside it).
//
//   screens_helper report OUTFILE
//       writes the virtual screen and every overlay window of the desktop
//   screens_helper change WIDTH HEIGHT OUTFILE
//       changes the screen's size (the system tells every top-level window), then watches the
//       overlays until they cover the new screen (at most ten seconds), and writes how long it
//       took from the call that changed it ("covered_after_ms=N", or -1) and what it saw
//   screens_helper displays
//       asks the system to read the displays again, as after a display is plugged in or out
//       (under the stand-in Xinerama library, a process started after the heads changed reads
//       them anew); every top-level window is told. The exit status is the change's result.
//
// Report lines: "screen X Y W H", then "window PID CLASS VISIBLE ALPHA X Y W H" for each overlay.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Overlay {
    DWORD pid = 0;
    std::wstring class_name;
    bool visible = false;
    int alpha = -1;
    RECT rect{};
};

RECT virtual_screen() {
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::vector<Overlay> overlays() {
    std::vector<Overlay> found;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            const std::wstring class_name = name;
            if (class_name != L"PureGdiOverlay" && class_name != L"WarmthOverlay") return TRUE;
            Overlay o;
            o.class_name = class_name;
            GetWindowThreadProcessId(window, &o.pid);
            o.visible = IsWindowVisible(window) != FALSE;
            BYTE alpha = 0;
            DWORD flags = 0;
            COLORREF key = 0;
            if (GetLayeredWindowAttributes(window, &key, &alpha, &flags)) o.alpha = alpha;
            GetWindowRect(window, &o.rect);
            reinterpret_cast<std::vector<Overlay>*>(data)->push_back(o);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool all_cover(const std::vector<Overlay>& list, const RECT& screen) {
    if (list.empty()) return false;
    for (const Overlay& o : list) {
        if (!EqualRect(&o.rect, &screen)) return false;
    }
    return true;
}

void write_report(FILE* out) {
    const RECT s = virtual_screen();
    std::fprintf(out, "screen %ld %ld %ld %ld\n", s.left, s.top, s.right - s.left,
                 s.bottom - s.top);
    for (const Overlay& o : overlays()) {
        std::fprintf(out, "window %lu %ls %d %d %ld %ld %ld %ld\n", o.pid, o.class_name.c_str(),
                     o.visible ? 1 : 0, o.alpha, o.rect.left, o.rect.top,
                     o.rect.right - o.rect.left, o.rect.bottom - o.rect.top);
    }
}

// Written whole under a temporary name, then renamed: the test never reads half a report.
int finish(const wchar_t* path, const std::string& head) {
    const std::wstring partial = std::wstring(path) + L".partial";
    FILE* out = _wfopen(partial.c_str(), L"w");
    if (!out) return 1;
    std::fputs(head.c_str(), out);
    write_report(out);
    std::fclose(out);
    return MoveFileExW(partial.c_str(), path, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"report") return finish(argv[2], "");
    if (argc == 2 && std::wstring(argv[1]) == L"displays") {
        return static_cast<int>(ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr));
    }
    if (argc == 5 && std::wstring(argv[1]) == L"change") {
        DEVMODEW mode{};
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = static_cast<DWORD>(_wtoi(argv[2]));
        mode.dmPelsHeight = static_cast<DWORD>(_wtoi(argv[3]));
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
        long long covered_after = -1;
        while (Clock::now() - start < std::chrono::seconds(10)) {
            if (all_cover(overlays(), virtual_screen())) {
                covered_after =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                        .count();
                break;
            }
            Sleep(1);
        }
        return finish(argv[4], "change " + std::to_string(result) +
                                   "\ncovered_after_ms=" + std::to_string(covered_after) + "\n");
    }
    return 2;
}
