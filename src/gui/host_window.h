#pragma once
// The toolkit's window on the desktop: a fixed-size top-level window that shows a program's
// view, feeds the user's input back to it as messages, and is drawn in software. Portable
// header; the implementation is Windows-only.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/element.h"
#include "gui/layout.h"
#include "gui/paint.h"
#include "gui/system_look.h"
#include "gui/theme.h"

namespace gui {

struct WindowSettings {
    std::string title;
    Size size;                 // the client area in logical pixels (scaled by the DPI)
    bool resizable = false;    // a frame that can be dragged
    bool maximizable = false;  // the maximize button
    bool visible = true;       // shown when created
    bool dark_frame = true;    // ask the system for the dark title bar
    // Gives the window (an HWND) its icons; called after creation and after each DPI change,
    // so the icons match the window's DPI.
    std::function<void(void* window)> set_icons;
    // Where the window learns high contrast and the text size; unset: from the system. Asked
    // at creation and whenever the system announces a change of settings or colours.
    std::function<SystemLook()> system_look;
};

// What the window runs: the model/update/view program.
class Program {
  public:
    virtual ~Program() = default;
    [[nodiscard]] virtual Element view() const = 0;
    // Applies one message a control emitted (or the close request's message).
    virtual void update(const std::any& message) = 0;
    // The message a close request of the window becomes; none means the request is ignored.
    // Either way the window never closes by itself.
    [[nodiscard]] virtual std::optional<std::any> on_close_request() const = 0;
    [[nodiscard]] virtual const Theme& theme() const = 0;
    // Whether state that another thread changes, without a message, may soon change the view
    // (after the program asked that thread for something). While it says so, the window asks
    // `view_outdated` a few times a second; otherwise it does not wake up for it at all.
    [[nodiscard]] virtual bool watching() const { return false; }
    // Whether the view would now differ from the one last built for such a reason; the window
    // then builds it again.
    [[nodiscard]] virtual bool view_outdated() const { return false; }
};

class HostWindow {
  public:
    // Creates the window (shown or not per the settings) and draws its first frame. Returns
    // null and describes the failure in `error` when the window or its bitmap cannot be made.
    static std::unique_ptr<HostWindow> create(const WindowSettings& settings, Program& program,
                                              std::string& error);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    [[nodiscard]] void* handle() const;  // the HWND
    [[nodiscard]] float scale() const;   // DPI / 96, times the text scale
    // Builds the view again, lays it out, paints it off screen and shows it in one blit.
    void refresh();
    // The frame last drawn, and the tree and rectangles it was drawn from.
    [[nodiscard]] const DrawList& frame() const;
    [[nodiscard]] const Element& root() const;
    [[nodiscard]] const LayoutNode& layout() const;
    // Pointer, focus and scroll as the last event left them.
    [[nodiscard]] const Interaction& interaction() const;
    // The window's UI Automation root provider (an IRawElementProviderSimple*, a new
    // reference), as the system's clients get it through WM_GETOBJECT; for a client in this
    // process that needs the providers themselves. Null when UI Automation is not there.
    [[nodiscard]] void* automation_provider();

    struct Impl;

  private:
    explicit HostWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

enum class DpiAwareness : unsigned char { PerMonitorV2, PerMonitor, System, AlreadyDeclared, None };

// Declares the process DPI aware: per-monitor version 2 where the system offers it, else
// per-monitor, else system-wide. When the awareness was already declared (by the manifest)
// it is left as it is.
DpiAwareness declare_dpi_awareness();

// Runs the calling thread's message loop, dispatching the messages of every window the
// thread owns, until WM_QUIT. Returns a description when the loop fails.
[[nodiscard]] std::optional<std::string> run_event_loop();

}  // namespace gui
