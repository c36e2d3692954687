#pragma once
// The notification-area icon with its "Show App" / "Exit" menu, and the engine's side of it.

#include <string>

class AppIcon;

// Names by which the icon's registration can be found from outside (tests look for them).
inline constexpr const wchar_t* tray_window_class = L"TenebryxTrayWindow";
inline constexpr unsigned tray_icon_id = 1;
inline constexpr const char* tray_tooltip = "Tenebryx";

// The tray icon, its menu and the hidden window that receives the shell's callbacks. Created
// once on the main thread, whose message loop then serves the hidden window; it lives until
// the process ends. Chosen items and pointer activity go to the process-wide queues of
// tray_events.h.
class TrayController {
public:
    struct Created;

    // Builds the menu, creates the hidden window and adds the icon. The image is the
    // application icon at the size the system uses for small icons; when it cannot be made, the
    // icon is added without one. Returns an error description instead when the hidden window
    // cannot be created. A shell that refuses the icon (at log-on it may not be ready yet) is
    // not an error: the icon is added again, a while later until the shell takes it, and each
    // time the taskbar is (re)created.
    [[nodiscard]] static Created create(const AppIcon& icon);

    [[nodiscard]] const std::string& show_item_id() const { return show_item_id_; }
    [[nodiscard]] const std::string& exit_item_id() const { return exit_item_id_; }
    // The hidden window (an HWND).
    [[nodiscard]] void* window() const { return window_; }

private:
    std::string show_item_id_;
    std::string exit_item_id_;
    void* window_ = nullptr;
};

struct TrayController::Created {
    TrayController controller;
    std::string error;  // empty on success
};

// Removes the tray icon from the notification area, from any thread; nothing happens when there
// is none. Every way out of the process calls it first, so no dead icon stays behind.
void remove_tray_icon();

// Shows this process's main window (restoring it when minimised) and brings it to the
// foreground; does nothing when there is none.
void restore_main_window();
// The same for a window (an HWND) of any process.
void restore_window(void* window);

// The engine's pass over the process-wide tray queues: "Show App" and a double click restore
// the main window. Returns true when the user chose "Exit"; ending the process is the caller's
// (it saves what is not saved first).
[[nodiscard]] bool poll_tray_events(const std::string& show_item_id,
                                    const std::string& exit_item_id);
