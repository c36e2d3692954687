#include <windows.h>

#include "base/guard.h"
#include "engine/duplication_sampler.h"
#include "engine/overlay_capture.h"
#include "engine/overlay_window.h"
#include "engine/screen_parts.h"

namespace {

BOOL CALLBACK collect_monitor(HMONITOR, HDC, RECT* rect, LPARAM list) {
    return run_guarded([&] {
        reinterpret_cast<std::vector<ScreenRect>*>(list)->push_back(
            {rect->left, rect->top, rect->right, rect->bottom});
        return TRUE;
    });
}

}  // namespace

std::vector<ScreenRect> display_monitors() {
    std::vector<ScreenRect> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, collect_monitor,
                             reinterpret_cast<LPARAM>(&monitors))) {
        monitors.clear();
    }
    std::erase_if(monitors, [](const ScreenRect& r) { return r.empty(); });
    if (monitors.empty()) {
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        monitors.push_back({left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            top + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
    }
    return monitors;
}

ScreenWindows build_screen_parts(EngineParts& parts, std::shared_ptr<const CaptureHoles> holes) {
    ScreenWindows handles;
    CapturedOverlays overlays;

    // The system answers alike for every window of a kind: whether the dimming windows show in
    // captures is known from the first ones. (Windows made later, for a monitor that comes,
    // report here too; the answer taken stays the first.)
    struct Exclusion {
        bool made = false;
        bool excluded = true;
    };
    const auto exclusion = std::make_shared<Exclusion>();
    handles.dimming = std::make_shared<MonitorOverlays>(
        [exclusion](const ScreenRect& monitor) -> std::unique_ptr<MonitorSurface> {
            auto window = OverlayWindow::create(OverlayKind::Dimming, monitor);
            // A window that could not be created shows nothing anywhere.
            if (window->handle()) {
                exclusion->made = true;
                exclusion->excluded = exclusion->excluded && window->capture_excluded();
            }
            return window;
        },
        display_monitors());
    const bool dimming_in_capture = exclusion->made && !exclusion->excluded;
    // Tracked monitor by monitor: each monitor's picture is seen past its own window.
    const std::shared_ptr<MonitorDimming> dimming =
        overlays.track_monitors(handles.dimming, dimming_in_capture);
    parts.manual_overlay = std::make_unique<ManualOverlay>(dimming);

    parts.capture_area = std::make_unique<CaptureArea>(primary_monitor_area());
    parts.capture_area->monitors = handles.dimming->monitors();

    auto warmth = OverlayWindow::create(OverlayKind::Warmth);
    handles.warmth = warmth->handle();
    const bool warmth_in_capture = warmth->handle() != nullptr && !warmth->capture_excluded();
    parts.warmth_filter = std::make_unique<WarmthFilter>(
        overlays.track(std::move(warmth), OverlayKind::Warmth, warmth_in_capture));

    // Where the dimming windows show in captures, the capture must certainly hold the layered
    // windows, so that what it shows is what the sampler sees past; and a change of the picture
    // beneath a dark or bright level may then matter.
    handles.dimming_excluded = !overlays.dimming_in_capture();
    // Each monitor's picture comes from the system's duplication of its output where it offers
    // one, else from copies of that monitor's part of the screen; either way the compensation
    // sees past that monitor's dimming window.
    const NewsWhen when =
        handles.dimming_excluded ? NewsWhen::LevelChanges : NewsWhen::ColourChanges;
    MonitorReaderMaker copies = make_monitor_screen_readers(!handles.dimming_excluded, holes);
    parts.sampler = std::make_unique<CompensatedSampler>(
        [copies, when](std::size_t monitor, const ScreenRect& area) {
            return make_duplication_reader(copies(monitor, area), when, area);
        },
        overlays);
    parts.auto_overlay = std::make_unique<AutoOverlay>(
        dimming, SceneSampler{parts.sampler.get(), parts.capture_area.get()});
    return handles;
}

CaptureArea primary_monitor_area() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void follow_screens(const ScreenWindows& windows, CaptureArea& area) {
    const std::vector<ScreenRect> monitors = display_monitors();
    if (windows.dimming) windows.dimming->follow(monitors);
    cover_virtual_screen(windows.warmth);
    area = primary_monitor_area();
    area.monitors = monitors;
}
