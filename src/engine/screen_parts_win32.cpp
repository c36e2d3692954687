#include <windows.h>

#include "engine/duplication_sampler.h"
#include "engine/overlay_capture.h"
#include "engine/overlay_window.h"
#include "engine/screen_parts.h"

ScreenWindows build_screen_parts(EngineParts& parts, std::shared_ptr<const CaptureHoles> holes) {
    ScreenWindows handles;
    CapturedOverlays overlays;
    auto track = [&overlays](std::unique_ptr<OverlayWindow> window, void*& handle) {
        handle = window->handle();
        const OverlayKind kind = window->kind();
        // A window that could not be created shows nothing anywhere.
        const bool in_capture = window->handle() != nullptr && !window->capture_excluded();
        return overlays.track(std::move(window), kind, in_capture);
    };

    const std::shared_ptr<OverlaySurface> dimming =
        track(OverlayWindow::create(OverlayKind::Dimming), handles.dimming);
    parts.manual_overlay = std::make_unique<ManualOverlay>(share_surface(dimming));

    parts.capture_area = std::make_unique<CaptureArea>(primary_monitor_area());

    parts.warmth_filter =
        std::make_unique<WarmthFilter>(track(OverlayWindow::create(OverlayKind::Warmth), handles.warmth));

    // Where the dimming window shows in captures, the capture must certainly hold the layered
    // windows, so that what it shows is what the sampler sees past; and a change of the picture
    // beneath a dark or bright level may then matter.
    handles.dimming_excluded = !overlays.dimming_in_capture();
    // The picture comes from the system's duplication of the screen where it offers one, else
    // from copies of the screen; either way the compensation sees past our dimming window.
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
    for (void* window : {windows.dimming, windows.warmth}) {
        cover_virtual_screen(window);
    }
    area = primary_monitor_area();
}
