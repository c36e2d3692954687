#include "ui/main_window.h"

#include "ui/style.h"
#include "ui/view.h"

gui::WindowSettings main_window_settings(bool start_hidden) {
    gui::WindowSettings s;
    s.title = main_window_title;
    s.class_name = main_window_class;
    s.size = main_window_size;
    s.resizable = false;
    s.maximizable = false;
    s.visible = !start_hidden;
    s.dark_frame = true;  // the theme is dark, so is the frame
    return s;
}

MainWindowProgram::MainWindowProgram(AppState state, Perform perform,
                                     std::shared_ptr<MessageQueue<Message>> mailbox)
    : gui::Program<Message>(std::move(mailbox)),
      state_(std::move(state)),
      perform_(std::move(perform)),
      theme_(style::dark_theme()) {}

gui::View<Message> MainWindowProgram::view() const {
    return ::view(state_);
}

void MainWindowProgram::update(const Message& message) {
    const Effects effects = ::update(state_, message);
    if (perform_) perform_(state_, effects);
}

std::optional<Message> MainWindowProgram::on_key_down(const gui::KeyChord& chord) const {
    if (state_.typing && !is_modifier_key(chord.key) && !chord.ctrl && !chord.alt && !chord.win) {
        // Tab still moves the focus (the text stays, and is taken when Enter comes).
        constexpr unsigned tab = 0x09;
        if (chord.key == tab) return std::nullopt;
        return Message{msg::FieldKeyPressed{chord.key, chord.shift}};
    }
    if (!state_.recording || is_modifier_key(chord.key)) return std::nullopt;
    Shortcut keys;
    keys.key = chord.key;
    if (chord.ctrl) keys.modifiers |= modifier_ctrl;
    if (chord.alt) keys.modifiers |= modifier_alt;
    if (chord.shift) keys.modifiers |= modifier_shift;
    if (chord.win) keys.modifiers |= modifier_win;
    return Message{msg::ShortcutKeysPressed{keys}};
}

std::optional<Message> MainWindowProgram::on_close_request() const {
    return Message{msg::CloseRequested{}};
}

DimmingStatus level_status(const AppState& state, const std::optional<std::string>& monitor) {
    // What the screen shows: a rule of the desk or the program in front may hold the dimming.
    const SharedSettings snapshot = make_snapshot(state, false, false);
    const Settings shown = shown_settings(snapshot);
    const bool paused = shows_paused(snapshot);
    if (monitor) {
        for (const DisplayInfo& d : state.displays) {
            if (d.key == *monitor) return monitor_dimming_status(shown, d, paused);
        }
    }
    return dimming_status(shown, paused);
}
