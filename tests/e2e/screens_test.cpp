// The built program while the screen changes under it: it runs in Wine's virtual desktop, where
// a helper changes the screen's size as a new resolution or monitor would. Windows of another
// desktop cannot be seen from here, so the helper also reports what the desktop shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/windows_probe.h"

namespace {

struct OverlayLine {
    DWORD pid = 0;
    std::string class_name;
    bool visible = false;
    int alpha = -1;
    RECT rect{};
};

struct Report {
    long change = 0;
    long long covered_after_ms = -1;
    RECT screen{};
    std::vector<OverlayLine> overlays;

    // Every overlay window lies over the whole screen.
    [[nodiscard]] bool all_cover() const {
        if (overlays.empty()) return false;
        for (const auto& o : overlays) {
            if (!EqualRect(&o.rect, &screen)) return false;
        }
        return true;
    }
    // The one dimming window that shows shows this alpha.
    [[nodiscard]] bool dims_with(int alpha) const {
        int shown = 0;
        bool found = false;
        for (const auto& o : overlays) {
            if (o.class_name != "PureGdiOverlay" || !o.visible || o.alpha == 0) continue;
            ++shown;
            found = found || o.alpha == alpha;
        }
        return shown == 1 && found;
    }
    [[nodiscard]] std::string text() const {
        std::ostringstream out;
        out << "screen " << screen.right - screen.left << "x" << screen.bottom - screen.top;
        for (const auto& o : overlays) {
            out << "; " << o.class_name << (o.visible ? " shown" : " hidden") << " alpha "
                << o.alpha << " at " << o.rect.left << "," << o.rect.top << " "
                << o.rect.right - o.rect.left << "x" << o.rect.bottom - o.rect.top;
        }
        return out.str();
    }
};

std::optional<Report> parse(const std::wstring& path) {
    std::ifstream in(path.c_str());
    if (!in) return std::nullopt;
    Report r;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "change") {
            words >> r.change;
        } else if (line.rfind("covered_after_ms=", 0) == 0) {
            r.covered_after_ms = std::stoll(line.substr(17));
        } else if (kind == "screen") {
            long x, y, w, h;
            words >> x >> y >> w >> h;
            r.screen = {x, y, x + w, y + h};
        } else if (kind == "window") {
            OverlayLine o;
            int visible = 0;
            long x, y, w, h;
            words >> o.pid >> o.class_name >> visible >> o.alpha >> x >> y >> w >> h;
            o.visible = visible != 0;
            o.rect = {x, y, x + w, y + h};
            r.overlays.push_back(o);
        }
    }
    return r;
}

class VirtualDesktop {
  public:
    explicit VirtualDesktop(std::wstring name) : name_(std::move(name)) {}
    ~VirtualDesktop() {
        for (const PROCESS_INFORMATION& p : started_) {
            CloseHandle(p.hThread);
            CloseHandle(p.hProcess);
        }
    }

    // Runs a program in the desktop (created at the given size if it does not exist yet).
    bool run(const std::wstring& program, const std::wstring& arguments) {
        wchar_t windows[MAX_PATH];
        GetWindowsDirectoryW(windows, MAX_PATH);
        const std::wstring explorer = std::wstring(windows) + L"\\explorer.exe";
        std::wstring line =
            L"explorer.exe /desktop=" + name_ + L",1280x800 \"" + program + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(explorer.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process)) {
            return false;
        }
        started_.push_back(process);
        return true;
    }

    // Runs the helper in the desktop and reads what it wrote.
    std::optional<Report> helper(const std::wstring& folder, const std::wstring& arguments) {
        const std::wstring out = folder + L"\\report.txt";
        DeleteFileW(out.c_str());
        if (!run(test_binary_dir() + L"screens_helper.exe", arguments + L" \"" + out + L"\"")) {
            return std::nullopt;
        }
        std::optional<Report> report;
        (void)wait_until([&] { return (report = parse(out)).has_value(); },
                         std::chrono::seconds(60));
        return report;
    }

  private:
    std::wstring name_;
    std::vector<PROCESS_INFORMATION> started_;
};

}  // namespace

TEST(ScreensEndToEnd, AfterASizeChangeTheOverlaysCoverTheNewScreenAtTheSameLevel) {
    TempDir dir(L"tenebryx-screens");
    const std::wstring exe = dir.path() + L"\\tenebryx.exe";
    ASSERT_TRUE(CopyFileW((test_binary_dir() + L"tenebryx.exe").c_str(), exe.c_str(), FALSE));
    {
        std::ofstream settings((dir.path() + L"\\tenebryx_config.txt").c_str(), std::ios::binary);
        settings << "overlay_opacity=30\n";
    }
    VirtualDesktop desktop(L"TenebryxScreens" + std::to_wstring(GetCurrentProcessId()));
    ASSERT_TRUE(desktop.run(exe, L"--hidden"));

    // Up, at the remembered level, over the whole of the desktop's first screen.
    std::optional<Report> seen;
    ASSERT_TRUE(wait_until(
        [&] {
            seen = desktop.helper(dir.path(), L"report");
            return seen && seen->all_cover() && seen->dims_with(76) &&
                   seen->screen.right - seen->screen.left == 1280;
        },
        std::chrono::seconds(90)))
        << (seen ? seen->text() : "no report");
    const DWORD pid = seen->overlays.front().pid;

    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1920, 1080}, Size{1024, 768}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const std::optional<Report> after =
            desktop.helper(dir.path(), L"change " + std::to_wstring(size.width) + L" " +
                                           std::to_wstring(size.height));
        ASSERT_TRUE(after.has_value());
        ASSERT_EQ(after->change, DISP_CHANGE_SUCCESSFUL);
        EXPECT_EQ(after->screen.right - after->screen.left, size.width);
        EXPECT_EQ(after->screen.bottom - after->screen.top, size.height);
        EXPECT_GE(after->covered_after_ms, 0) << after->text();
        EXPECT_TRUE(after->all_cover()) << after->text();
        // Still one dimming window, at the level the user chose.
        EXPECT_TRUE(after->dims_with(76)) << after->text();
        std::printf("covered %dx%d after %lld ms\n", size.width, size.height,
                    after->covered_after_ms);
        for (const auto& o : after->overlays) EXPECT_EQ(o.pid, pid);
    }

    const HANDLE program = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    ASSERT_NE(program, nullptr);
    TerminateProcess(program, 0);
    WaitForSingleObject(program, 10'000);
    CloseHandle(program);
}
