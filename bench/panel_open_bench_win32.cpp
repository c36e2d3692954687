// Opening the panel at the tray icon, as the program does: the tray's click arrives as a
// message in the main window's mailbox, the main window's program turns it into the panel's
// opening, and the panel builds, lays out, draws and shows its first full frame (painted and
// blitted before the call returns). Prints the first opening (which creates the window) and
// the median and worst of later openings, each after a close; and, beside them, what a click
// did before the panel: show the whole settings window (to its first full frame).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/message_queue.h"
#include "ui/main_window.h"
#include "ui/panel_window.h"

namespace {

double now_ms() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e3 / static_cast<double>(frequency.QuadPart);
}

// Handles what is pending for this thread's windows.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

}  // namespace

int wmain() {
    (void)gui::declare_dpi_awareness();
    auto [sender, receiver] = make_channel<SharedSettings>();
    Settings settings;
    settings.overlay_opacity = 40;
    auto mailbox = std::make_shared<MessageQueue<Message>>();
    PanelWindow* panel_ptr = nullptr;
    void* main_window = nullptr;
    Surroundings around;
    around.toggle_panel = [&panel_ptr](const PanelAnchor& a) { panel_ptr->toggle(a); };
    around.close_panel = [&panel_ptr] { panel_ptr->close(); };
    around.state_changed = [&panel_ptr](const AppState&) {
        if (panel_ptr) panel_ptr->refresh();
    };
    MainWindowProgram program(
        make_initial_state(std::move(sender), true, settings),
        [&around, &main_window](const AppState& s, const Effects& e) {
            perform_effects(s, e, main_window, around);
        },
        mailbox);
    auto created = gui::HostWindow::create(main_window_settings(true), program);
    if (!created.ok()) {
        std::fprintf(stderr, "no window: %s\n", created.error().c_str());
        return 1;
    }
    const std::unique_ptr<gui::HostWindow> window = std::move(created).value();
    main_window = window->handle();
    PanelWindow panel(program, [&window] { window->refresh(); });
    panel_ptr = &panel;
    pump();

    const PanelAnchor anchor{
        {GetSystemMetrics(SM_CXSCREEN) - 60, GetSystemMetrics(SM_CYSCREEN) - 20}, std::nullopt};
    // One opening: the click posted as the tray posts it, taken from the mailbox, the panel
    // shown and drawn.
    auto open_once = [&] {
        const double start = now_ms();
        mailbox->post(msg::PanelToggled{anchor});
        while (!panel.is_open()) {
            MSG m;
            if (GetMessageW(&m, nullptr, 0, 0) <= 0) break;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        GdiFlush();
        return now_ms() - start;
    };
    const double first = open_once();
    panel.close();
    pump();
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        times.push_back(open_once());
        panel.close();
        pump();
    }
    std::sort(times.begin(), times.end());

    const HWND main = static_cast<HWND>(window->handle());
    std::vector<double> window_times;
    for (int i = 0; i < 50; ++i) {
        const double start = now_ms();
        mailbox->post(msg::ShowMainWindow{});
        while (!IsWindowVisible(main)) {
            MSG m;
            if (GetMessageW(&m, nullptr, 0, 0) <= 0) break;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        UpdateWindow(main);
        GdiFlush();
        window_times.push_back(now_ms() - start);
        ShowWindow(main, SW_HIDE);
        pump();
    }
    std::sort(window_times.begin(), window_times.end());
    std::printf("settings window (what a click showed before): median %.1f ms, worst %.1f ms\n",
                window_times[window_times.size() / 2], window_times.back());
    std::printf(
        "panel: click to first full frame: first %.1f ms (creates the window), "
        "later median %.1f ms, worst %.1f ms (%zu openings)\n",
        first, times[times.size() / 2], times.back(), times.size());
    return 0;
}
