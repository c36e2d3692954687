#pragma once
// The real main window in the test's own process, on the test's thread: the program's view and
// update behind the toolkit's host window, with everything `update` asks for carried out but
// the end of the process (recorded instead), and the system's look (high contrast, text size)
// set by the test rather than read from the prefix, which other tests share.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/host_window.h"
#include "gui/simulator.h"
#include "support/screen_capture.h"
#include "ui/main_window.h"
#include "ui/view.h"

struct HostedMainWindow : testing::Test {
    SettingsReceiver receiver;
    std::unique_ptr<MainWindowProgram> program;
    std::unique_ptr<gui::HostWindow> window;
    gui::SystemLook look;  // what the window reads as the system's
    bool end_asked = false;

    // Opens the window on `state` (hidden, as with "--hidden", when asked); the engine's news
    // reaches it through `mailbox`.
    void open(AppState state, bool start_hidden = false,
              std::shared_ptr<MessageQueue<Message>> mailbox =
                  std::make_shared<MessageQueue<Message>>()) {
        auto [tx, rx] = make_channel<SharedSettings>();
        receiver = std::move(rx);
        state.settings_sender = tx;
        program = std::make_unique<MainWindowProgram>(
            std::move(state),
            [this](const AppState& s, const Effects& e) {
                Effects safe = e;
                end_asked = end_asked || e.end_process;
                safe.end_process = false;
                perform_effects(s, safe, window ? window->handle() : nullptr);
            },
            std::move(mailbox));
        gui::WindowSettings settings = main_window_settings(start_hidden);
        settings.system_look = [this] { return look; };
        auto created = gui::HostWindow::create(settings, *program);
        ASSERT_TRUE(created.ok()) << created.error();
        window = std::move(created).value();
        SetWindowPos(hwnd(), HWND_TOP, 200, 60, 0, 0, SWP_NOSIZE);  // clear of Wine's tray
        between_looks();                                            // takes in what the move sent
    }

    // Tells the window, as the system does, that a setting changed.
    void announce_change() { SendMessageW(hwnd(), WM_SETTINGCHANGE, 0, 0); }

    [[nodiscard]] HWND hwnd() const { return static_cast<HWND>(window->handle()); }

    [[nodiscard]] SIZE client() const {
        RECT r{};
        GetClientRect(hwnd(), &r);
        return {r.right - r.left, r.bottom - r.top};
    }

    std::vector<SharedSettings> snapshots() {
        std::vector<SharedSettings> out;
        while (auto s = receiver.try_receive()) out.push_back(*s);
        return out;
    }

    // Where the layout put a control, in the content (logical pixels).
    [[nodiscard]] gui::Rect bounds_of(std::string_view label) const {
        const auto controls = gui::collect_controls(window->root(), window->layout());
        const int i = gui::find_control(window->root(), window->layout(), controls, label);
        EXPECT_GE(i, 0) << label;
        return i >= 0 ? controls[static_cast<std::size_t>(i)].node->bounds : gui::Rect{};
    }

    // Waits until the screen shows `colour` (0xRRGGBB) at a client point (physical pixels).
    bool shows(int x, int y, std::uint32_t colour) {
        return wait_until(
            [&] {
                const ScreenCapture c = capture_client(hwnd());
                return c.width > x && c.height > y && c.at(x, y) == colour;
            },
            std::chrono::seconds(5));
    }

    static std::uint32_t rgb_of(gui::Color c) {
        return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }

    static AppState on_page(Page page) {
        AppState s;
        s.ddc_available = page == Page::Ddc;
        s.settings.dim_mode = page == Page::Overlay ? DimMode::Overlay : DimMode::DdcCi;
        s.settings.ddc_warning_acknowledged = page != Page::DdcWarning;
        return s;
    }
};
