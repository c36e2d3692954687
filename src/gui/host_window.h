#pragma once
// The toolkit's window on the desktop: a fixed-size top-level window that shows a program's
// view, feeds the user's input back to it as messages, and is drawn in software. Portable
// header; the implementation is Windows-only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/message_queue.h"
#include "base/result.h"
#include "gui/element.h"
#include "gui/handlers.h"
#include "gui/layout.h"
#include "gui/paint.h"
#include "gui/system_look.h"
#include "gui/theme.h"

namespace gui {

struct WindowSettings {
    std::string title;
    std::string class_name;    // the window class's name, the program's own (required)
    Size size;                 // the client area in logical pixels (scaled by the DPI)
    bool resizable = false;    // a frame that can be dragged
    bool maximizable = false;  // the maximize button
    bool visible = true;       // shown when created
    bool dark_frame = true;    // ask the system for the dark title bar
    // A pop-up: no frame, no taskbar button, no Alt+Tab entry, above other windows, its
    // corners rounded by `corner_radius` (logical pixels). Created hidden; `pop_up` shows it.
    // Whenever it loses activation, or a button is pressed outside it while it shows, the
    // program gets a close request.
    bool popup = false;
    float corner_radius = 0.0f;
    // Gives the window (an HWND) its icons; called after creation and after each DPI change,
    // so the icons match the window's DPI.
    std::function<void(void* window)> set_icons;
    // Called once the window is made and its first frame drawn, just before it shows (also
    // when it is created hidden): what must be done before the user sees it may be waited for
    // there, while the window was being made meanwhile.
    std::function<void()> before_show;
    // Where the window learns high contrast and the text size; unset: from the system. Asked
    // at creation and whenever the system announces a change of settings or colours.
    std::function<SystemLook()> system_look;
};

// A key pressed in the window with the modifiers then held; the key is the system's virtual-key
// code.
struct KeyChord {
    unsigned key = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool win = false;
    bool operator==(const KeyChord&) const = default;
};

// What the window runs, as the window sees it: a tree to show, and what becomes of a control
// acted on, of a close request and of messages posted from other threads. An application
// derives from `Program<Message>` below, which speaks its own message type.
class ProgramCore {
  public:
    virtual ~ProgramCore() = default;
    // The view, built again.
    [[nodiscard]] virtual Element build() = 0;
    // A control of the last build was acted on.
    virtual void activate(const Activation& activation) = 0;
    // Every close request (the window never closes by itself).
    virtual void close_requested() = 0;
    // Connects the window's wake-up to the program's mailbox; an empty call disconnects.
    virtual void connect(std::function<void()> wake) = 0;
    // Takes what other threads posted; returns whether anything arrived.
    virtual bool receive_posted() = 0;
    // A key pressed, before the window's own use of it; true when the program took it.
    virtual bool key_down(const KeyChord& /*chord*/) { return false; }
    [[nodiscard]] virtual const Theme& theme() const = 0;
};

// The model/update/view program, with the application's message type.
template <typename Message>
class Program : public ProgramCore {
  public:
    // Messages posted to `mailbox` from any thread reach `update` on the window's thread.
    explicit Program(
        std::shared_ptr<MessageQueue<Message>> mailbox = std::make_shared<MessageQueue<Message>>())
        : mailbox_(std::move(mailbox)) {}

    [[nodiscard]] virtual View<Message> view() const = 0;
    // Applies one message: from a control, from the close request, or posted.
    virtual void update(const Message& message) = 0;
    // The message a close request of the window becomes; none means the request is ignored.
    [[nodiscard]] virtual std::optional<Message> on_close_request() const = 0;
    // The message a key pressed becomes, before the window's own use of it (focus, sliders);
    // none leaves the key to the window.
    [[nodiscard]] virtual std::optional<Message> on_key_down(const KeyChord& /*chord*/) const {
        return std::nullopt;
    }

    [[nodiscard]] const std::shared_ptr<MessageQueue<Message>>& mailbox() const { return mailbox_; }

  private:
    Element build() final {
        View<Message> built = view();
        handlers_ = std::move(built.handlers);
        return std::move(built.root);
    }
    void activate(const Activation& activation) final {
        if (std::optional<Message> message = handlers_.message(activation)) update(*message);
    }
    void close_requested() final {
        if (std::optional<Message> message = on_close_request()) update(*message);
    }
    void connect(std::function<void()> wake) final { mailbox_->connect(std::move(wake)); }
    bool key_down(const KeyChord& chord) final {
        std::optional<Message> message = on_key_down(chord);
        if (message) update(*message);
        return message.has_value();
    }
    bool receive_posted() final {
        const auto posted = mailbox_->take_all();
        for (const Message& message : posted) update(message);
        return !posted.empty();
    }

    std::shared_ptr<MessageQueue<Message>> mailbox_;
    Handlers<Message> handlers_;  // of the last build
};

class HostWindow {
  public:
    // Creates the window (shown or not per the settings) and draws its first frame; fails
    // with a description when the window or its bitmap cannot be made.
    [[nodiscard]] static Result<std::unique_ptr<HostWindow>, std::string> create(
        const WindowSettings& settings, ProgramCore& program);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    [[nodiscard]] void* handle() const;      // the HWND
    [[nodiscard]] float scale() const;       // DPI / 96, times the text scale
    [[nodiscard]] float text_scale() const;  // the user's text size alone
    // A pop-up: takes this rectangle of the screen (physical pixels), draws, shows itself in
    // front with the keyboard focus on the control at `focus` (in reading order; none when
    // negative).
    void pop_up(int left, int top, int width, int height, int focus);
    // Hides the window; hidden, it keeps no pixels.
    void hide();
    [[nodiscard]] bool shown() const;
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
// thread owns, until WM_QUIT. Fails with a description when the loop fails.
[[nodiscard]] Result<void, std::string> run_event_loop();

}  // namespace gui
