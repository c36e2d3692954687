#include "ui/main_window.h"

#include "ui/style.h"
#include "ui/view.h"

gui::WindowSettings main_window_settings(bool start_hidden) {
    gui::WindowSettings s;
    s.title = main_window_title;
    s.size = main_window_size;
    s.resizable = false;
    s.maximizable = false;
    s.visible = !start_hidden;
    s.dark_frame = true;  // the theme is dark, so is the frame
    return s;
}

MainWindowProgram::MainWindowProgram(AppState state, Perform perform)
    : state_(std::move(state)), perform_(std::move(perform)), theme_(style::dark_theme()) {}

gui::Element MainWindowProgram::view() const {
    shown_page_ = page_for(state_);
    return ::view(state_);
}

bool MainWindowProgram::view_outdated() const {
    return page_for(state_) != shown_page_;
}

void MainWindowProgram::update(const std::any& message) {
    const auto* m = std::any_cast<Message>(&message);
    if (!m) return;
    const Effects effects = ::update(state_, *m);
    if (perform_) perform_(state_, effects);
}

std::optional<std::any> MainWindowProgram::on_close_request() const {
    return std::any(Message{msg::CloseRequested{}});
}
