#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "base/detached_thread.h"
#include "base/handles_win32.h"
#include "base/process.h"
#include "base/utf.h"
#include "model/settings_file.h"
#include "ui/day_and_desk.h"
#include "ui/main_window.h"
#include "ui/panel_window.h"

namespace {

// The address goes to cmd unquoted; characters cmd would act on cannot appear in it.
constexpr bool plain_for_cmd(std::string_view url) {
    if (url.empty()) return false;
    for (char c : url) {
        if (c <= ' ' || c == '"' || c == '&' || c == '|' || c == '<' || c == '>' || c == '^' ||
            c == '%' || c == '(' || c == ')' || c == '!') {
            return false;
        }
    }
    return true;
}
static_assert(plain_for_cmd(donation_url), "the donation address must be a plain URL");

// Starts "cmd /C start <url>" without a console window and without waiting. cmd is taken
// from the system directory, never from the executable's own directory.
void open_donation_page() {
    wchar_t system_dir[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system_dir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring cmd = std::wstring(system_dir, length) + L"\\cmd.exe";
    std::wstring command_line = L"cmd /C start " + to_wide(donation_url);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ProcessInformation process;  // not waited for: its handles go at once
    (void)CreateProcessW(cmd.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                         CREATE_NO_WINDOW, nullptr, nullptr, &startup, process.put());
}

// The engine saves and ends the process as soon as it takes the last snapshot. Should it not
// answer (stuck in a call to a monitor that does not reply), the process still ends, after
// this long, with the settings saved from here.
constexpr std::chrono::seconds engine_grace{5};

// Saves the window's settings as the engine would: a file start-up could not read is read
// first, and what the user did not change comes from it (a file still unreadable is left as
// it is: saving refuses to replace it).
void save_from_window(const Settings& session, const Settings& started_from, bool file_unread) {
    Settings settings = session;
    if (file_unread) {
        const SettingsFileRead file = ConfigFile::load(settings_patience_when_saving);
        if (file.state == SettingsFileState::Unreadable) return;
        if (file.state == SettingsFileState::Read) {
            settings = merge_settings(file.content.settings, started_from, session);
        }
    }
    (void)ConfigFile::save(settings);
}

void end_through_engine(const AppState& state, bool sent) {
    const Settings settings = state.settings;
    const Settings started_from = state.started_from;
    const bool file_unread = state.settings_file_unread;
    // With no thread to wait with, it saves and ends here.
    if (sent && start_detached_thread([settings, started_from, file_unread] {
            std::this_thread::sleep_for(engine_grace);
            save_from_window(settings, started_from, file_unread);
            exit_process();
        })) {
        return;
    }
    save_from_window(settings, started_from, file_unread);
    exit_process();
}

}  // namespace

void perform_effects(const AppState& state, const Effects& effects, void* main_window,
                     const Surroundings& surroundings) {
    // The panel goes first, so the window it hands over to comes to the front.
    if (effects.close_panel && surroundings.close_panel) surroundings.close_panel();
    const auto window = static_cast<HWND>(main_window);
    if (window && (effects.hide_main_window || effects.show_main_window)) {
        if (effects.hide_main_window) {
            ShowWindow(window, SW_HIDE);
        } else {
            ShowWindow(window, SW_RESTORE);
            SetForegroundWindow(window);
            if (surroundings.window_shown) surroundings.window_shown();
        }
    }
    if (effects.open_donation_page) open_donation_page();
    if (effects.hold_shortcuts && surroundings.hold_shortcuts) surroundings.hold_shortcuts(state);
    const bool sent = effects.send && state.settings_sender.send(effects.snapshot);
    if (effects.show_level && surroundings.show_level) {
        // The dimming in force (of the monitor whose own level changed), and why it is what it is.
        DimmingStatus status = level_status(state, effects.level_monitor);
        if (const std::string reason = dimming_reason(state); !reason.empty()) {
            status.method += " \u00B7 " + reason;
        }
        surroundings.show_level(status);
    }
    if (surroundings.state_changed) surroundings.state_changed(state);
    for (const auto& [reply, answer] : effects.replies) reply(answer);
    if (effects.toggle_panel && surroundings.toggle_panel) {
        surroundings.toggle_panel(*effects.toggle_panel);
    }
    if (effects.end_process) end_through_engine(state, sent);
}

int run_main_window(AppState state, bool start_hidden,
                    std::shared_ptr<MessageQueue<Message>> mailbox,
                    std::function<void(void* window)> set_icons, Surroundings surroundings) {
    (void)gui::declare_dpi_awareness();
    // The shortcuts work from the moment the window shows.
    if (surroundings.hold_shortcuts) surroundings.hold_shortcuts(state);
    // The panel at the tray icon shares the window's program: both show one state, and each
    // draws again after the other changed it.
    std::unique_ptr<PanelWindow> panel;
    surroundings.state_changed = [&panel,
                                  told = std::move(surroundings.state_changed)](const AppState& s) {
        if (told) told(s);
        if (panel) panel->refresh();
    };
    surroundings.toggle_panel = [&panel](const PanelAnchor& anchor) {
        if (panel) panel->toggle(anchor);
    };
    surroundings.close_panel = [&panel] {
        if (panel) panel->close();
    };
    std::unique_ptr<gui::HostWindow> window;
    // Kept to tell them of the state once the window is up.
    const auto window_up = std::move(surroundings.window_up);
    auto before_show = std::move(surroundings.before_show);
    const auto state_changed = surroundings.state_changed;
    MainWindowProgram program(
        std::move(state),
        [surroundings = std::move(surroundings), &window](const AppState& s, const Effects& e) {
            perform_effects(s, e, window ? window->handle() : nullptr, surroundings);
        },
        std::move(mailbox));
    gui::WindowSettings settings = main_window_settings(start_hidden);
    settings.set_icons = std::move(set_icons);
    settings.before_show = std::move(before_show);
    auto created = gui::HostWindow::create(settings, program);
    std::string error;
    if (created.ok()) {
        window = std::move(created).value();
        if (window_up) window_up(window->handle());
        if (state_changed) state_changed(program.state());
        panel = std::make_unique<PanelWindow>(program, [&window] { window->refresh(); });
        const auto ended = gui::run_event_loop();
        if (ended.ok()) return 0;
        error = ended.error();
    } else {
        error = created.error();
    }
    error.insert(0, "Error: ");
    error += '\n';
    std::fputs(error.c_str(), stderr);
    std::fflush(stderr);
    return 1;
}
