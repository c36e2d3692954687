#pragma once
// The real overlay window: a layered, topmost, click-through, never-activated popup over one
// monitor (a dimming window) or over the whole virtual screen (the warm tint). Created on the
// engine thread; the object owns the window and destroys it when it goes (on the thread that
// created it).

#include <memory>
#include <optional>

#include "engine/monitor_overlays.h"

class OverlayWindow final : public MonitorSurface {
  public:
    // Registers the kind's class (a failed registration is expected when a window of the kind
    // exists already) and creates one window over the area (the whole virtual screen when none
    // is given), hidden, with alpha 0.
    static std::unique_ptr<OverlayWindow> create(OverlayKind kind,
                                                 std::optional<ScreenRect> area = std::nullopt);

    void show_with_alpha(std::uint8_t alpha) override;
    void hide() override;
    void cover(const ScreenRect& area) override;

    // The window handle (HWND); null when creation failed.
    [[nodiscard]] void* handle() const override { return handle_; }
    [[nodiscard]] OverlayKind kind() const { return kind_; }
    // Whether the system agreed to keep the window out of screen captures.
    [[nodiscard]] bool capture_excluded() const { return capture_excluded_; }

    OverlayWindow(void* handle, OverlayKind kind, bool capture_excluded)
        : handle_(handle), kind_(kind), capture_excluded_(capture_excluded) {}
    ~OverlayWindow() override;
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;

  private:
    void* handle_;
    OverlayKind kind_;
    bool capture_excluded_;
};

[[nodiscard]] const wchar_t* overlay_class_name(OverlayKind kind);

// Moves and sizes an overlay window (an HWND) to the virtual screen as it is now, after the
// screens changed; its alpha, visibility and place in the z-order stay. Does nothing when it
// covers it already or when there is no window.
void cover_virtual_screen(void* window);
