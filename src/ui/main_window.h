#pragma once
// The main window: its settings for the toolkit, the program the toolkit runs (state, update,
// view), and the entry that runs it on the main thread for the rest of the process.

#include <functional>
#include <memory>
#include <optional>

#include "gui/host_window.h"
#include "model/identity.h"
#include "ui/app_state.h"
#include "ui/dimming.h"
#include "ui/view.h"

inline constexpr gui::Size main_window_size{360.0f, 560.0f};

// Fixed size, no maximize button, dark title bar; hidden at creation when asked.
[[nodiscard]] gui::WindowSettings main_window_settings(bool start_hidden);

// What the window's state reaches beyond the window; each may be empty.
struct Surroundings {
    // Once the window (an HWND) is up (shown, or made hidden), before its first message is
    // handled: what the first frame does not need is made then (the icons, the tray icon...).
    // The state goes to state_changed right after. The shortcuts are held before the window
    // shows.
    std::function<void(void* window)> window_up;
    // Just before the window first shows, once it is made (see gui::WindowSettings).
    std::function<void()> before_show;
    // After every message: the tray icon shows the dimming in force.
    std::function<void(const AppState&)> state_changed;
    // The shortcuts to hold for the whole system: the state's, or none while one is being
    // recorded. Whatever the system made of them comes back as `ShortcutStatesChanged`.
    std::function<void(const AppState&)> hold_shortcuts;
    // The window was brought up (from the tray, by a shortcut of the window's own...): what
    // is missing around it may be looked for again (the shortcuts another program held).
    std::function<void()> window_shown;
    // Shows the level window for a moment.
    std::function<void(const DimmingStatus&)> show_level;
    // Opens the panel at the tray icon there, or closes it when open; closes it.
    std::function<void(const PanelAnchor&)> toggle_panel;
    std::function<void()> close_panel;
};

// What the level window shows after a change from outside the window: the monitor whose own
// level changed (by its key), named, or the shared dimming (also for a monitor no longer known).
[[nodiscard]] DimmingStatus level_status(const AppState& state,
                                         const std::optional<std::string>& monitor);

// Does what `update` asked for, in order: close the panel, hide or show `main_window` (an HWND;
// nothing while it is null), open the donation page, hold the shortcuts, send the snapshot,
// show the level, answer the commands, open or close the panel, end the process.
void perform_effects(const AppState& state, const Effects& effects, void* main_window,
                     const Surroundings& surroundings = {});

class MainWindowProgram final : public gui::Program<Message> {
  public:
    using Perform = std::function<void(const AppState&, const Effects&)>;

    // Messages posted to `mailbox` (the engine's news) arrive as the controls' do.
    MainWindowProgram(
        AppState state, Perform perform,
        std::shared_ptr<MessageQueue<Message>> mailbox = std::make_shared<MessageQueue<Message>>());

    [[nodiscard]] gui::View<Message> view() const override;
    void update(const Message& message) override;
    // A close request becomes `CloseRequested`, whatever closed the window.
    [[nodiscard]] std::optional<Message> on_close_request() const override;
    // While a shortcut is being recorded, the keys pressed (but a modifier alone) become it.
    [[nodiscard]] std::optional<Message> on_key_down(const gui::KeyChord& chord) const override;
    [[nodiscard]] const gui::Theme& theme() const override { return theme_; }

    [[nodiscard]] const AppState& state() const { return state_; }

  private:
    AppState state_;
    Perform perform_;
    gui::Theme theme_;
};

// Declares the DPI awareness, creates the main window and runs the event loop. Returns 0 when
// the loop ends; on a failure writes "Error: " and its description to standard error and
// returns 1.
// `mailbox` carries messages from other threads to the window; `set_icons` gives the window its
// icons (see WindowSettings).
// `surroundings` are told of the state after every message, and once as soon as the window is
// up (hold_shortcuts before it shows).
int run_main_window(AppState state, bool start_hidden,
                    std::shared_ptr<MessageQueue<Message>> mailbox,
                    std::function<void(void* window)> set_icons = {},
                    Surroundings surroundings = {});
