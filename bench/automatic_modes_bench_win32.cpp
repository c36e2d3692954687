// Drives a running tenebryx.exe from outside for bench/automatic_modes.sh, under Wine, as a user
// would: clicks on its window, pictures on the screen, and what the overlay then does.
//
//   automatic_modes_bench.exe select MODE...   MODE: auto-overlay, auto-ddc, warmth
//   automatic_modes_bench.exe picture still|moving [MONITOR]
//       shows a picture over every monitor (beneath the overlays) until killed; "moving"
//       changes it at every frame (60 a second), on monitor MONITOR alone when given (1 is the
//       first the system lists); prints "ready" once it is shown
//   automatic_modes_bench.exe react TRIALS
//       shows a grey picture (prints "ready"), waits for the automatic overlay to be selected,
//       then measures how long after a change on the screen the overlay's alpha changes. On one
//       monitor: the whole screen, a 300 x 300 window, a band of 40 rows across. On several:
//       monitor 2 whole and a 300 x 300 window on it, and monitor 1 whole, each timed on the
//       changed monitor's own overlay, while every other monitor's overlay must keep its alpha
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/program_under_test.h"
#include "support/screen_capture.h"
#include "support/screen_cover.h"
#include "support/windows_probe.h"
#include "ui/style.h"

using namespace std::chrono_literals;

namespace {

double now_ms() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

HWND program_window() {
    return FindWindowW(nullptr, L"Tenebryx");
}

DWORD program_id() {
    DWORD pid = 0;
    GetWindowThreadProcessId(program_window(), &pid);
    return pid;
}

// The dimming window that shows: visible with an alpha above 0; null when none does.
HWND shown_dimming_window() {
    for (HWND w : find_windows(L"PureGdiOverlay", program_id())) {
        if (IsWindowVisible(w) && layered_alpha(w) > 0) return w;
    }
    return nullptr;
}

int shown_alpha() {
    const HWND w = shown_dimming_window();
    return w ? layered_alpha(w) : 0;
}

// The display monitors, in the system's order (the primary first).
std::vector<RECT> display_monitors() {
    std::vector<RECT> found;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT rect, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    std::stable_partition(found.begin(), found.end(),
                          [](const RECT& r) { return r.left == 0 && r.top == 0; });
    return found;
}

// The alpha the dimming window that lies over the monitor shows: 0 while hidden, -1 when the
// program has no window over exactly that monitor.
int alpha_over(const RECT& monitor) {
    for (HWND w : find_windows(L"PureGdiOverlay", program_id())) {
        RECT r{};
        if (!GetWindowRect(w, &r) || !EqualRect(&r, &monitor)) continue;
        return IsWindowVisible(w) ? std::max(layered_alpha(w), 0) : 0;
    }
    return -1;
}

// Whether the window shows a control filled with the selected buttons' colour: all four
// corners, a few pixels in.
bool shows_selected(HWND window, const gui::Rect& control) {
    const gui::Color c = style::dark_theme().primary.base;
    const std::uint32_t want = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    return wait_until(
        [&] {
            const ScreenCapture shot = capture_client(window);
            const int left = static_cast<int>(control.x) + 4;
            const int top = static_cast<int>(control.y) + 4;
            const int right = static_cast<int>(control.right()) - 5;
            const int bottom = static_cast<int>(control.bottom()) - 5;
            if (shot.width <= right || shot.height <= bottom) return false;
            return shot.at(left, top) == want && shot.at(right, top) == want &&
                   shot.at(left, bottom) == want && shot.at(right, bottom) == want;
        },
        2s);
}

// Clicks until the window shows `check`; a click can be lost under Wine.
bool click_until(HWND window, const gui::Rect& target, const std::function<bool()>& check) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        click_at(window, target.center());
        mouse(0, on_screen(window, {-40, -40}));  // a control under the pointer looks hovered
        if (check()) return true;
    }
    return false;
}

bool warmth_shown() {
    for (HWND w : find_windows(L"WarmthOverlay", program_id())) {
        if (IsWindowVisible(w) && layered_alpha(w) > 0) return true;
    }
    return false;
}

int select(const std::vector<std::wstring>& modes) {
    HWND window = nullptr;
    const bool up = wait_until(
        [&] {
            window = program_window();
            if (!window || !IsWindowVisible(window)) return false;
            const auto dimming = find_windows(L"PureGdiOverlay", program_id());
            return !dimming.empty() && answers_messages(dimming.front());
        },
        60s);
    if (!up) {
        std::fprintf(stderr, "no running tenebryx.exe found\n");
        return 1;
    }
    // Clear of Wine's stand-in tray window in the top-left corner.
    SetWindowPos(window, HWND_TOP, 480, 160, 0, 0, SWP_NOSIZE);
    (void)wait_until(
        [&] {
            RECT r{};
            return GetWindowRect(window, &r) && r.left == 480 && r.top == 160;
        },
        5s);
    SetForegroundWindow(window);
    const DrawnWindow overlay_page(AppState{});
    const DrawnWindow warning_page(state_showing(true, false, true));
    const DrawnWindow ddc_page(state_showing(true, true, true));
    bool automatic_overlay = false;  // selected before: the page shows its two sliders
    for (const std::wstring& mode : modes) {
        bool done = false;
        if (mode == L"auto-overlay") {
            automatic_overlay = true;
            // Its own dimming would change the colours read back: the overlay showing (the
            // screen behind is not black) is the sign.
            done = click_until(window, overlay_page.bounds("Auto"),
                               [] { return wait_until([] { return shown_alpha() > 0; }, 2s); });
        } else if (mode == L"auto-ddc") {
            const gui::Rect tab = overlay_page.bounds("DDC/CI");
            const gui::Rect manual = ddc_page.bounds("Manual");
            const gui::Rect automatic = ddc_page.bounds("Auto");
            done =
                click_until(window, tab, [&] { return shows_selected(window, tab); }) &&
                click_until(window, warning_page.bounds("I Understand"),
                            [&] { return shows_selected(window, manual); }) &&
                click_until(window, automatic, [&] { return shows_selected(window, automatic); });
        } else if (mode == L"warmth") {
            // At 0 % the tint shows nothing: set the intensity first, then switch it on.
            // On several monitors the page shows a switch above the tint's controls.
            const auto at_warmth = [automatic_overlay](float value) {
                AppState s;
                s.settings.auto_overlay = automatic_overlay;
                s.settings.warmth_intensity = value;
                for (const RECT& r : display_monitors()) {
                    DisplayInfo d;
                    d.number = static_cast<int>(s.displays.size()) + 1;
                    d.rect = {r.left, r.top, r.right, r.bottom};
                    d.primary = d.number == 1;
                    s.displays.push_back(d);
                }
                return s;
            };
            (void)drag_slider(window, at_warmth, "Warmth Intensity: {}%", 0, 50);
            done =
                click_until(window, DrawnWindow(at_warmth(50)).bounds("Enable Blue Light Filter"),
                            [] { return wait_until(warmth_shown, 2s); });
        } else {
            std::fprintf(stderr, "unknown mode %ls\n", mode.c_str());
            return 2;
        }
        if (!done) {
            std::fprintf(stderr, "could not select %ls\n", mode.c_str());
            return 1;
        }
    }
    // Out of the picture but for a corner, as a window left aside; without a window manager
    // Wine may keep it above the overlays on the X display, where they would not dim it.
    SetWindowPos(window, nullptr, GetSystemMetrics(SM_CXSCREEN) - 16,
                 GetSystemMetrics(SM_CYSCREEN) - 16, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    wait_until([] { return false; }, 300ms);
    return 0;
}

// The picture: one window over the whole screen, shown before the program starts and only
// repainted from then on. Without a window manager Wine stacks each newly shown window above all
// others on the X display, topmost or not, until they are raised again: a window shown after
// the overlays would sit above them there, and the program would measure a picture that its
// dimming does not cover.
struct Canvas {
    enum class Kind { Bands, Grey } kind = Kind::Bands;
    std::vector<RECT> monitors;  // in the window's coordinates; each has bands of its own
    int moving = -1;             // the monitor whose bands slide when moving; -1: all of them
    int shift = 0;               // the bands slide by one step at each frame when moving
    RECT change{0, 0, 0, 0};     // painted white over the grey; empty: none
};

// Grey bands from dark to bright, their mean in the middle of the automatic range.
void paint_bands(HDC dc, const RECT& area, int shift) {
    constexpr int bands = 16;
    const int height = area.bottom - area.top;
    for (int i = 0; i < bands; ++i) {
        const int grey = 60 + ((i * 9 + shift) % 144);
        const HBRUSH brush = CreateSolidBrush(RGB(grey, grey, grey));
        RECT band{area.left, area.top + i * height / bands, area.right,
                  area.top + (i + 1) * height / bands};
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
}

LRESULT CALLBACK canvas_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* canvas = reinterpret_cast<Canvas*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_PAINT && canvas) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        if (canvas->kind == Canvas::Kind::Bands) {
            // What lies between the monitors is no monitor's: black, painted around them.
            const int saved = SaveDC(dc);
            for (const RECT& m : canvas->monitors) {
                ExcludeClipRect(dc, m.left, m.top, m.right, m.bottom);
            }
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            RestoreDC(dc, saved);
            for (std::size_t m = 0; m < canvas->monitors.size(); ++m) {
                const bool moves = canvas->moving < 0 || canvas->moving == static_cast<int>(m);
                paint_bands(dc, canvas->monitors[m], moves ? canvas->shift : 0);
            }
        } else {
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));  // 128
            if (!IsRectEmpty(&canvas->change)) {
                FillRect(dc, &canvas->change, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            }
        }
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_TIMER && canvas) {
        ++canvas->shift;
        // Only the monitor that changes is painted again, as a video in one window would be.
        const bool one = canvas->moving >= 0;
        InvalidateRect(window,
                       one ? &canvas->monitors[static_cast<std::size_t>(canvas->moving)] : nullptr,
                       FALSE);
        UpdateWindow(window);
        GdiFlush();
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

HWND show_canvas(Canvas& canvas) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = canvas_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchPicture";
    RegisterClassW(&wc);
    // Over the whole virtual screen: every monitor, and what lies between them.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    canvas.monitors.clear();
    for (RECT r : display_monitors()) {
        OffsetRect(&r, -left, -top);
        canvas.monitors.push_back(r);
    }
    const HWND window = CreateWindowExW(
        WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, nullptr, WS_POPUP, left, top,
        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
        nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&canvas));
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    GdiFlush();
    return window;
}

int picture(bool moving, int monitor) {
    Canvas canvas;
    canvas.moving = monitor - 1;
    const HWND window = show_canvas(canvas);
    if (canvas.moving >= static_cast<int>(canvas.monitors.size())) {
        std::fprintf(stderr, "there is no monitor %d\n", monitor);
        return 2;
    }
    if (moving) SetTimer(window, 1, 16, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

void pump_for(double ms) {
    const double start = now_ms();
    while (now_ms() - start < ms) {
        pump_messages();
        Sleep(2);
    }
}

// The overlay's alpha once it has stood still for `quiet` ms; none when it is still moving after
// `patience` ms.
std::optional<int> settled_alpha(double quiet, double patience) {
    const double start = now_ms();
    int alpha = shown_alpha();
    double since = start;
    while (now_ms() - start < patience) {
        pump_for(5);
        const int a = shown_alpha();
        if (a != alpha) {
            alpha = a;
            since = now_ms();
        } else if (now_ms() - since >= quiet) {
            return alpha;
        }
    }
    return std::nullopt;
}

struct Summary {
    std::vector<double> times;
    int missed = 0;
};

// Times the overlay's reaction from now: how long until `reacted` holds, within 5 s, or a miss.
// `stop` ends the wait early (another monitor's overlay moved: the run has no figures anyway).
template <typename Reacted, typename Stop>
void time_reaction(Summary& summary, Reacted reacted, Stop stop) {
    const double shown_at = now_ms();
    while (now_ms() - shown_at < 5000 && !stop()) {
        if (reacted()) {
            summary.times.push_back(now_ms() - shown_at);
            return;
        }
        Sleep(1);
    }
    ++summary.missed;
}

void report(const char* name, Summary s) {
    std::sort(s.times.begin(), s.times.end());
    if (s.times.empty()) {
        std::printf("reaction %-20s no reaction in %d trials\n", name, s.missed);
        return;
    }
    auto at = [&](double q) { return s.times[static_cast<std::size_t>(q * (s.times.size() - 1))]; };
    std::printf(
        "reaction %-20s median %6.1f ms, 90th percentile %6.1f ms, max %6.1f ms (%zu trials", name,
        at(0.5), at(0.9), s.times.back(), s.times.size());
    if (s.missed) std::printf(", %d without a reaction within 5 s", s.missed);
    std::printf(")\n");
    std::fflush(stdout);
}

// The overlays of several monitors, read together. While one monitor's picture changes, every
// other monitor's overlay must hold the alpha it had: the first that does not is noted.
class WatchedOverlays {
  public:
    explicit WatchedOverlays(std::vector<RECT> monitors) : monitors_(std::move(monitors)) {}
    [[nodiscard]] const std::vector<RECT>& monitors() const { return monitors_; }

    // From now on every monitor but `changing` must keep the alpha `now` gives it.
    void hold_all_but(int changing, std::vector<int> now) {
        changing_ = changing;
        held_ = std::move(now);
    }

    // Each monitor's alpha, in the monitors' order.
    std::vector<int> read() {
        std::vector<int> alphas;
        for (const RECT& m : monitors_) alphas.push_back(alpha_over(m));
        for (std::size_t i = 0; i < alphas.size() && changing_ >= 0; ++i) {
            if (static_cast<int>(i) == changing_ || alphas[i] == held_[i] || !moved_.empty()) {
                continue;
            }
            moved_ = "after a change on monitor " + std::to_string(changing_ + 1) +
                     ", the overlay of monitor " + std::to_string(i + 1) + " went from alpha " +
                     std::to_string(held_[i]) + " to " + std::to_string(alphas[i]);
        }
        return alphas;
    }

    // What moved that should have held; empty while all held.
    [[nodiscard]] const std::string& moved() const { return moved_; }

  private:
    std::vector<RECT> monitors_;
    int changing_ = -1;
    std::vector<int> held_;
    std::string moved_;
};

// Handles messages for `ms` while reading the overlays.
void watch_for(WatchedOverlays& overlays, double ms) {
    const double start = now_ms();
    while (now_ms() - start < ms) {
        pump_for(5);
        (void)overlays.read();
    }
}

// Every monitor's alpha once none has moved for `quiet` ms; none while some still move after
// `patience` ms.
std::optional<std::vector<int>> settled_alphas(WatchedOverlays& overlays, double quiet,
                                               double patience) {
    const double start = now_ms();
    std::vector<int> alphas = overlays.read();
    double since = start;
    while (now_ms() - start < patience) {
        pump_for(5);
        const std::vector<int> a = overlays.read();
        if (a != alphas) {
            alphas = a;
            since = now_ms();
        } else if (now_ms() - since >= quiet) {
            return alphas;
        }
    }
    return std::nullopt;
}

std::string listed(const std::vector<int>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i ? ", " : "") + std::to_string(values[i]);
    }
    return text;
}

// The reactions on several monitors, over the grey canvas already shown.
int react_on_monitors(int trials, Canvas& canvas, HWND window) {
    WatchedOverlays overlays(display_monitors());
    const std::vector<RECT>& monitors = overlays.monitors();
    const std::optional<std::vector<int>> first = settled_alphas(overlays, 1000, 30000);
    if (!first) {
        std::printf("the overlays did not settle within 30 s over grey 128\n");
        return 1;
    }
    std::vector<int> shown;
    for (const RECT& m : monitors) {
        shown.push_back(screen_pixel((m.left + m.right) / 2, (m.top + m.bottom) / 2).red);
    }
    std::printf("overlays of monitors 1 to %zu settled at alpha %s over grey 128, shown as %s\n",
                monitors.size(), listed(*first).c_str(), listed(shown).c_str());
    for (int a : *first) {
        if (a <= 0) return 1;
    }
    // The picture stands still: the alphas must too.
    {
        std::vector<int> changes(monitors.size(), 0);
        std::vector<int> last = *first;
        const double start = now_ms();
        while (now_ms() - start < 10000) {
            pump_for(5);
            const std::vector<int> a = overlays.read();
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (a[i] == last[i]) continue;
                ++changes[i];
                std::printf("  monitor %zu: alpha %d -> %d after %.0f ms\n", i + 1, last[i], a[i],
                            now_ms() - start);
            }
            last = a;
        }
        std::printf("alpha changes over 10 s of a still picture, monitors 1 to %zu: %s\n",
                    monitors.size(), listed(changes).c_str());
    }

    struct Case {
        const char* name;
        int monitor;
        int width, height;  // 0: the whole monitor
    };
    const Case cases[] = {{"monitor 2, whole", 1, 0, 0},
                          {"monitor 2, 300 x 300", 1, 300, 300},
                          {"monitor 1, whole", 0, 0, 0}};
    const int origin_x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int origin_y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    std::mt19937 random(20240607);
    auto repaint = [&](RECT change) {
        OffsetRect(&change, -origin_x, -origin_y);
        canvas.change = change;
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        GdiFlush();
    };
    for (const Case& c : cases) {
        const RECT& m = monitors[static_cast<std::size_t>(c.monitor)];
        const int width = c.width ? c.width : m.right - m.left;
        const int height = c.height ? c.height : m.bottom - m.top;
        // What the other monitors show as this case begins is what they must keep throughout.
        const std::optional<std::vector<int>> held = settled_alphas(overlays, 300, 5000);
        if (!held) {
            std::printf("reaction %s: the overlays did not settle within 5 s\n", c.name);
            return 1;
        }
        overlays.hold_all_but(c.monitor, *held);
        Summary summary;
        for (int trial = 0; trial < trials; ++trial) {
            // The changed monitor's alpha may rest a step away from where it was: each trial
            // starts from the alphas that show now, once they stand still.
            const std::optional<std::vector<int>> baseline = settled_alphas(overlays, 300, 5000);
            if (!baseline) {
                std::printf("reaction %s: the overlays did not settle within 5 s before trial %d\n",
                            c.name, trial + 1);
                return 1;
            }
            const int left = std::uniform_int_distribution<int>(static_cast<int>(m.left),
                                                                m.right - width)(random);
            const int top = std::uniform_int_distribution<int>(static_cast<int>(m.top),
                                                               m.bottom - height)(random);
            const int x = left + width / 2;
            const int y = top + height / 2;
            const Rgb before = screen_pixel(x, y);
            repaint({left, top, left + width, top + height});
            if (!wait_until([&] { return screen_pixel(x, y) != before; }, 5s)) {
                std::printf("reaction %s: the change did not show on the screen\n", c.name);
                return 1;
            }
            const auto on = static_cast<std::size_t>(c.monitor);
            time_reaction(
                summary, [&] { return overlays.read()[on] != (*baseline)[on]; },
                [&] { return !overlays.moved().empty(); });
            // Back to the plain grey, then a pause of any length, so that the next change comes
            // at any moment of the program's rhythm; the other monitors are watched throughout.
            repaint({0, 0, 0, 0});
            watch_for(overlays, std::uniform_int_distribution<int>(200, 450)(random));
            if (!overlays.moved().empty()) {
                std::printf("reaction %s: %s (trial %d)\n", c.name, overlays.moved().c_str(),
                            trial + 1);
                return 1;
            }
        }
        // The last change has gone: once the changed monitor is still again, the others must
        // still show what they held.
        if (!settled_alphas(overlays, 300, 5000) || !overlays.moved().empty()) {
            std::printf("reaction %s: %s\n", c.name,
                        overlays.moved().empty() ? "the overlays did not settle within 5 s"
                                                 : overlays.moved().c_str());
            return 1;
        }
        report(c.name, summary);
    }
    return 0;
}

int react(int trials) {
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    Canvas canvas;
    canvas.kind = Canvas::Kind::Grey;
    const HWND window = show_canvas(canvas);
    std::printf("ready\n");
    std::fflush(stdout);
    // The program starts now, and its automatic overlay is selected.
    if (!wait_until([] { return shown_alpha() > 0; }, 180s)) return 1;
    if (canvas.monitors.size() > 1) return react_on_monitors(trials, canvas, window);
    // Settled: the same alpha for a whole second.
    const std::optional<int> first = settled_alpha(1000, 30000);
    if (!first) {
        std::printf("the overlay did not settle within 30 s over grey 128\n");
        return 1;
    }
    int settled = *first;
    std::printf("overlay settled at alpha %d over grey 128, shown as %d\n", settled,
                screen_pixel(w / 2, h / 2).red);
    if (settled <= 0) return 1;
    // The picture stands still: the alpha must too.
    {
        int changes = 0;
        int last = settled;
        const double start = now_ms();
        while (now_ms() - start < 10000) {
            pump_for(5);
            const int a = shown_alpha();
            if (a != last) {
                ++changes;
                std::printf("  alpha %d -> %d after %.0f ms\n", last, a, now_ms() - start);
                last = a;
            }
        }
        std::printf("alpha changes over 10 s of a still picture: %d\n", changes);
    }

    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"whole screen", w, h}, {"300 x 300 window", 300, 300}, {"band of 40 rows", w, 40}};
    std::mt19937 random(20240607);
    for (const Case& c : cases) {
        Summary summary;
        for (int trial = 0; trial < trials; ++trial) {
            // The alpha the last change left may rest a step away from the one before it: each
            // trial starts from the alpha that shows now, once it stands still.
            const std::optional<int> baseline = settled_alpha(300, 5000);
            if (!baseline) {
                std::printf("reaction %s: the overlay did not settle within 5 s before trial %d\n",
                            c.name, trial + 1);
                return 1;
            }
            const int left = std::uniform_int_distribution<int>(0, w - c.width)(random);
            const int top = std::uniform_int_distribution<int>(0, h - c.height)(random);
            const int x = left + c.width / 2;
            const int y = top + c.height / 2;
            const Rgb before = screen_pixel(x, y);
            auto repaint = [&](RECT change) {
                canvas.change = change;
                InvalidateRect(window, nullptr, FALSE);
                UpdateWindow(window);
                GdiFlush();
            };
            // From the moment the change shows on the screen to the moment the alpha moves.
            repaint({left, top, left + c.width, top + c.height});
            if (!wait_until([&] { return screen_pixel(x, y) != before; }, 5s)) {
                std::printf("reaction %s: the change did not show on the screen\n", c.name);
                return 1;
            }
            time_reaction(
                summary, [&] { return shown_alpha() != *baseline; }, [] { return false; });
            // Back to the plain grey, then a pause of any length, so that the next change comes
            // at any moment of the program's rhythm.
            repaint({0, 0, 0, 0});
            pump_for(std::uniform_int_distribution<int>(200, 450)(random));
        }
        report(c.name, summary);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"select") return select(std::vector<std::wstring>(argv + 2, argv + argc));
    if (command == L"picture" && argc > 2) {
        return picture(std::wstring(argv[2]) == L"moving", argc > 3 ? _wtoi(argv[3]) : 0);
    }
    if (command == L"react") return react(argc > 2 ? _wtoi(argv[2]) : 10);
    std::fprintf(
        stderr,
        "usage: automatic_modes_bench select MODE... | picture still|moving [MONITOR] | react "
        "TRIALS\n");
    return 2;
}
