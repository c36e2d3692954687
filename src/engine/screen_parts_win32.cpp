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
    const std::shared_ptr<OverlaySurface> dimming =
        overlays.track(every_monitor(handles.dimming), OverlayKind::Dimming, dimming_in_capture);
    parts.manual_overlay = std::make_unique<ManualOverlay>(share_surface(dimming));

    parts.capture_area = std::make_unique<CaptureArea>(primary_monitor_area());

    auto warmth = OverlayWindow::create(OverlayKind::Warmth);
    handles.warmth = warmth->handle();
    const bool warmth_in_capture = warmth->handle() != nullptr && !warmth->capture_excluded();
    parts.warmth_filter = std::make_unique<WarmthFilter>(
        overlays.track(std::move(warmth), OverlayKind::Warmth, warmth_in_capture));

    // Where the dimming windows show in captures, the capture must certainly hold the layered
    // windows, so that what it shows is what the sampler sees past; and a change of the picture
    // beneath a dark or bright level may then matter.
    handles.dimming_excluded = !overlays.dimming_in_capture();
    // The picture comes from the system's duplication of the screen where it offers one, else
    // from copies of the screen; either way the compensation sees past our dimming windows.
    parts.sampler = std::make_unique<CompensatedSampler>(
        make_duplication_reader(
            make_screen_reader(!handles.dimming_excluded, std::move(holes)),
            handles.dimming_excluded ? NewsWhen::LevelChanges : NewsWhen::ColourChanges),
        overlays);
    parts.auto_overlay = std::make_unique<AutoOverlay>(
        share_surface(dimming), SceneSampler{parts.sampler.get(), parts.capture_area.get()});
    return handles;
}

CaptureArea primary_monitor_area() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void follow_screens(const ScreenWindows& windows, CaptureArea& area) {
    if (windows.dimming) windows.dimming->follow(display_monitors());
    cover_virtual_screen(windows.warmth);
    area = primary_monitor_area();
}
