#pragma once
// The panel at the tray icon as a window: opened by a click on the icon beside it, closed by
// Esc, a click outside it, the loss of activation or a second click on the icon. It shows the
// main window's state and changes it through the main window's program (the same `update`),
// so the window, the tray and the settings file follow what it does, and it follows every
// change made elsewhere. Hidden, it keeps no pixels.

#include <chrono>
#include <functional>
#include <memory>

#include "gui/host_window.h"
#include "ui/main_window.h"
#include "ui/panel_placement.h"

inline constexpr const char* panel_window_class = "TenebryxPanel";
inline constexpr const char* panel_window_title = "Tenebryx panel";
inline constexpr float panel_corner_radius = 8.0f;

// The place, in reading order, of the first slider of a tree's controls; -1 when none.
[[nodiscard]] int first_slider(const gui::Element& root);

// A click on the icon that comes this soon after the panel closed because the pointer went
// outside it (onto the icon) is the click that closed it: it does not open it again.
inline constexpr std::chrono::milliseconds panel_reopen_pause{400};

class PanelWindow {
  public:
    // `changed` is told after the panel changed the state (the main window draws it).
    PanelWindow(MainWindowProgram& main, std::function<void()> changed);
    ~PanelWindow();
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    // Opens the panel at the icon, or closes it when open.
    void toggle(const PanelAnchor& anchor);
    void open(const PanelAnchor& anchor);
    void close();
    // Draws the state again while open.
    void refresh();
    [[nodiscard]] bool is_open() const;
    // The window, once it was first opened.
    [[nodiscard]] gui::HostWindow* host() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};
