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
                                     std::shared_ptr<gui::Mailbox<Message>> mailbox)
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

std::optional<Message> MainWindowProgram::on_close_request() const {
    return Message{msg::CloseRequested{}};
}
