#include "support/monitor_heads.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "support/program_under_test.h"
#include "support/windows_probe.h"

namespace {

// The heads file, as Wine shows the Linux path the session named (under Z:).
std::wstring heads_file() {
    const char* path = std::getenv("TENEBRYX_XINERAMA_HEADS");
    if (!path || !*path) return {};
    std::wstring file = L"Z:";
    for (const char* c = path; *c; ++c) file += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return file;
}

}  // namespace

bool stand_in_heads() {
    return !heads_file().empty();
}

bool set_heads(const std::vector<RECT>& heads) {
    const std::wstring file = heads_file();
    if (file.empty()) return false;
    std::string text;
    for (const RECT& r : heads) {
        char line[64];
        std::snprintf(line, sizeof line, "%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top,
                      r.left, r.top);
        text += line;
    }
    FILE* out = _wfopen(file.c_str(), L"wb");
    if (!out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) return false;

    // This process read the heads when it started; a new one reads them as they are now.
    std::wstring line = L"\"" + test_binary_dir() + L"screens_helper.exe\" displays";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    // Messages are handled meanwhile: the change is broadcast to this thread's windows too.
    DWORD status = 1;
    const bool ended =
        wait_until([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; },
                   std::chrono::seconds(60));
    if (ended) GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return ended && status == DISP_CHANGE_SUCCESSFUL;
}

std::vector<RECT> display_monitors() {
    std::vector<RECT> found;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, RECT* rect, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<SeenDimmingWindow> dimming_windows(const ProgramUnderTest& program) {
    std::vector<SeenDimmingWindow> seen;
    for (HWND w : program.windows(L"PureGdiOverlay", nullptr)) {
        SeenDimmingWindow s;
        GetWindowRect(w, &s.rect);
        s.visible = IsWindowVisible(w) != FALSE;
        s.alpha = layered_alpha(w);
        seen.push_back(s);
    }
    return seen;
}

std::string describe(const std::vector<SeenDimmingWindow>& windows) {
    std::ostringstream out;
    out << windows.size() << " dimming windows";
    for (const SeenDimmingWindow& s : windows) {
        out << "; " << (s.visible ? "shown" : "hidden") << " alpha " << s.alpha << " at "
            << s.rect.left << "," << s.rect.top << "-" << s.rect.right << "," << s.rect.bottom;
    }
    return out.str();
}

int alpha_over(const std::vector<SeenDimmingWindow>& windows, const RECT& monitor) {
    int alpha = -1;
    int over = 0;
    for (const SeenDimmingWindow& s : windows) {
        if (!EqualRect(&s.rect, &monitor)) continue;
        ++over;
        alpha = s.visible ? s.alpha : 0;
    }
    return over == 1 ? alpha : -1;
}
