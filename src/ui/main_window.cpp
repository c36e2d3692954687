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

// How long the window watches for the result of a rescan: enumerating monitors over DDC/CI
// takes well under a second per monitor, even through slow paths.
constexpr std::chrono::seconds rescan_watch{10};

MainWindowProgram::MainWindowProgram(AppState state, Perform perform, Clock clock)
    : state_(std::move(state)),
      perform_(std::move(perform)),
      theme_(style::dark_theme()),
      clock_(std::move(clock)) {}

gui::Element MainWindowProgram::view() const {
    shown_page_ = page_for(state_);
    return ::view(state_);
}

bool MainWindowProgram::watching() const {
    return watch_until_ && clock_() < *watch_until_;
}

bool MainWindowProgram::view_outdated() const {
    return page_for(state_) != shown_page_;
}

void MainWindowProgram::update(const std::any& message) {
    const auto* m = std::any_cast<Message>(&message);
    if (!m) return;
    if (std::holds_alternative<msg::RescanDdc>(*m)) watch_until_ = clock_() + rescan_watch;
    const Effects effects = ::update(state_, *m);
    if (perform_) perform_(state_, effects);
}

std::optional<std::any> MainWindowProgram::on_close_request() const {
    return std::any(Message{msg::CloseRequested{}});
}
