#pragma once
// The notification-area icon with its menu: the dimming in force, quick levels, "Pause
// dimming", "Show App" and "Exit".

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "desktop/tray_events.h"

class AppIcon;

// Names by which the icon's registration can be found from outside (tests look for them).
inline constexpr const wchar_t* tray_window_class = L"TenebryxTrayWindow";
inline constexpr unsigned tray_icon_id = 1;
// The message the shell sends the tray window about the icon (WM_APP + 1, the first of the
// program's own messages).
inline constexpr unsigned tray_callback_message = 0x8000 + 1;
inline constexpr const char* tray_tooltip = "Tenebryx";

// The labels of the menu's quick levels, in their order (quick_level_item gives their items).
inline constexpr const char* tray_quick_level_labels[] = {"Off", "25 %", "50 %", "75 %"};
inline constexpr const char* tray_pause_label = "Pause dimming";

// What the icon shows of the dimming in force.
struct TrayStatus {
    std::string tooltip;                     // "Tenebryx — Overlay 40 %"
    std::string level;                       // the menu's first line: "Overlay 40 %"
    std::optional<std::size_t> quick_level;  // the quick level in force, checked in the menu
    bool paused = false;                     // "Pause dimming" checked
    bool operator==(const TrayStatus&) const = default;
};

// The tray icon, its menu and the hidden window that receives the shell's callbacks. Created
// once on the main thread, whose message loop then serves the hidden window; it lives until
// the process ends. Chosen items and pointer activity are handed to the call given at
// creation, on that thread, as they happen. A left click is a click (the panel's to answer), a
// right click opens the menu; while the pointer rests on the icon, its wheel is reported too (a
// low-level mouse hook held only until the pointer leaves).
class TrayController {
  public:
    // Builds the menu, creates the hidden window and adds the icon. The image is the
    // application icon at the size the system uses for small icons; when it cannot be made, the
    // icon is added without one. Fails with a description when the hidden window cannot be
    // created. A shell that refuses the icon (at log-on it may not be ready yet) is
    // not an error: the icon is added again, a while later until the shell takes it, and each
    // time the taskbar is (re)created.
    [[nodiscard]] static Result<TrayController, std::string> create(
        const AppIcon& icon, std::function<void(const TrayEvent&)> on_event);

    // The hidden window (an HWND).
    [[nodiscard]] void* window() const { return window_; }

    // Shows the dimming in force in the tooltip and the menu; on the tray's thread. Nothing is
    // changed when it is what the icon already shows.
    void show_status(const TrayStatus& status) const;

  private:
    void* window_ = nullptr;
};

// Removes the tray icon from the notification area, from any thread; nothing happens when there
// is none. Every way out of the process calls it first, so no dead icon stays behind.
void remove_tray_icon();
