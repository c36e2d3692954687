#include <windows.h>

#include <shellapi.h>

#include <optional>

#include "base/dpi_win32.h"
#include "base/late_libraries_win32.h"
#include "ui/panel_view.h"
#include "ui/panel_window.h"
#include "ui/style.h"

namespace {

constexpr unsigned escape_key = VK_ESCAPE;

// The panel's program: the main window's state, seen through the panel's view; every message
// goes through the main window's program, as the window's own do.
class PanelProgram final : public gui::Program<Message> {
  public:
    PanelProgram(MainWindowProgram& main, std::function<void()> changed)
        : main_(main), changed_(std::move(changed)), theme_(style::dark_theme()) {}

    [[nodiscard]] gui::View<Message> view() const override { return panel_view(main_.state()); }
    void update(const Message& message) override {
        main_.update(message);
        if (changed_) changed_();
    }
    // The loss of activation and a press outside.
    [[nodiscard]] std::optional<Message> on_close_request() const override {
        closed_by_outside_ = std::chrono::steady_clock::now();
        return Message{msg::PanelClosed{}};
    }
    [[nodiscard]] std::optional<Message> on_key_down(const gui::KeyChord& chord) const override {
        if (chord.key == escape_key && !chord.ctrl && !chord.alt && !chord.win) {
            return Message{msg::PanelClosed{}};
        }
        return std::nullopt;
    }
    [[nodiscard]] const gui::Theme& theme() const override { return theme_; }

    [[nodiscard]] const AppState& state() const { return main_.state(); }
    mutable std::optional<std::chrono::steady_clock::time_point> closed_by_outside_;

  private:
    MainWindowProgram& main_;
    std::function<void()> changed_;
    gui::Theme theme_;
};

ScreenRect from(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The taskbar's edge on the monitor: as the shell says when its taskbar is on that monitor,
// else the side where the work area leaves room (another program's bar, or a taskbar of the
// monitor); none when the work area is the whole monitor.
std::optional<TaskbarEdge> taskbar_edge(HMONITOR monitor, const MONITORINFO& info) {
    APPBARDATA bar{};
    bar.cbSize = sizeof bar;
    if (late::sh_app_bar_message(ABM_GETTASKBARPOS, &bar) &&
        MonitorFromRect(&bar.rc, MONITOR_DEFAULTTONULL) == monitor) {
        switch (bar.uEdge) {
            case ABE_LEFT:
                return TaskbarEdge::Left;
            case ABE_TOP:
                return TaskbarEdge::Top;
            case ABE_RIGHT:
                return TaskbarEdge::Right;
            case ABE_BOTTOM:
                return TaskbarEdge::Bottom;
            default:
                break;
        }
    }
    const RECT& m = info.rcMonitor;
    const RECT& w = info.rcWork;
    if (w.bottom < m.bottom) return TaskbarEdge::Bottom;
    if (w.top > m.top) return TaskbarEdge::Top;
    if (w.left > m.left) return TaskbarEdge::Left;
    if (w.right < m.right) return TaskbarEdge::Right;
    return std::nullopt;
}

}  // namespace

struct PanelWindow::Impl {
    PanelProgram program;
    std::unique_ptr<gui::HostWindow> host;
    // Where it last opened, and the size it took there (logical pixels).
    PanelAnchor anchor;
    gui::Size size = panel_size;

    Impl(MainWindowProgram& main, std::function<void()> changed)
        : program(main, std::move(changed)) {}

    bool make_host() {
        if (host) return true;
        gui::WindowSettings s;
        s.title = panel_window_title;
        s.class_name = panel_window_class;
        s.size = panel_size;
        s.visible = false;
        s.popup = true;
        s.corner_radius = panel_corner_radius;
        auto created = gui::HostWindow::create(s, program);
        if (!created.ok()) return false;
        host = std::move(created).value();
        return true;
    }

    [[nodiscard]] bool is_open() const { return host && host->shown(); }

    void open(const PanelAnchor& anchor) {
        if (!make_host()) return;
        const POINT pointer{anchor.pointer.x, anchor.pointer.y};
        HMONITOR monitor = nullptr;
        if (anchor.icon && !anchor.icon->empty()) {
            const RECT icon{anchor.icon->left, anchor.icon->top, anchor.icon->right,
                            anchor.icon->bottom};
            monitor = MonitorFromRect(&icon, MONITOR_DEFAULTTONEAREST);
        } else {
            monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
        }
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!monitor || !GetMonitorInfoW(monitor, &info)) return;
        PanelPlacementInput input;
        input.anchor = anchor;
        input.taskbar = taskbar_edge(monitor, info);
        input.work_area = from(info.rcWork);
        input.scale = static_cast<float>(monitor_dpi(monitor)) / static_cast<float>(standard_dpi) *
                      host->text_scale();
        // As tall as its rows need (one a monitor while each has its own level).
        this->anchor = anchor;
        size = panel_size_for(program.state());
        input.width = size.width;
        input.height = size.height;
        const ScreenRect r = place_panel(input);
        program.closed_by_outside_.reset();
        host->pop_up(r.left, r.top, width_of(r), height_of(r),
                     first_slider(panel_view(program.state()).root));
    }

    void close() {
        if (host) host->hide();
    }
};

PanelWindow::PanelWindow(MainWindowProgram& main, std::function<void()> changed)
    : impl_(std::make_unique<Impl>(main, std::move(changed))) {}

PanelWindow::~PanelWindow() = default;

void PanelWindow::toggle(const PanelAnchor& anchor) {
    if (impl_->is_open()) {
        impl_->close();
        return;
    }
    // The press on the icon closed the panel a moment ago: this is the same click.
    const auto& closed = impl_->program.closed_by_outside_;
    if (closed && std::chrono::steady_clock::now() - *closed < panel_reopen_pause) return;
    impl_->open(anchor);
}

void PanelWindow::open(const PanelAnchor& anchor) {
    impl_->open(anchor);
}

void PanelWindow::close() {
    impl_->close();
}

void PanelWindow::refresh() {
    if (!impl_->is_open()) return;
    // Rows came or went (a monitor, or the levels shared or not): placed again at its size.
    if (panel_size_for(impl_->program.state()) != impl_->size) {
        impl_->open(impl_->anchor);
        return;
    }
    impl_->host->refresh();
}

bool PanelWindow::is_open() const {
    return impl_->is_open();
}

gui::HostWindow* PanelWindow::host() const {
    return impl_->host.get();
}
