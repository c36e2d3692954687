#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "app/command_channel.h"
#include "app/engine_thread.h"
#include "app/from_anywhere.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "base/guard.h"
#include "base/process.h"
#include "base/startup_trace.h"
#include "base/utf.h"
#include "desktop/app_icon.h"
#include "desktop/autostart.h"
#include "desktop/shortcuts.h"
#include "desktop/tray.h"
#include "model/settings_file.h"
#include "ui/level_window.h"
#include "ui/main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    mark_startup("entry");
    // An exception nothing caught ends the program with a message too, not with an abort.
    end_terminate_through_fatal_error();

    // 1. The main window is drawn by our own GDI painter, always in software: there is no
    //    renderer to choose and nothing to set.

    // 2. The command line. A usage error changes nothing; a command goes to the running copy
    //    (started hidden first when none runs), and this copy ends with its answer.
    const std::string command_line = to_utf8(GetCommandLineW());
    const ParsedArguments parsed = parse_command_line(command_line);
    if (!parsed.error.empty()) {
        write_answer(usage_error(parsed.error));
        return exit_usage;
    }
    if (parsed.command) {
        // The running copy parses the arguments again, as it does all input from outside.
        std::vector<std::string> arguments = split_command_line(command_line);
        arguments.erase(arguments.begin());
        const CommandAnswer answer = parsed.command->kind == CommandKind::Help
                                         ? CommandAnswer{exit_done, usage_text(), ""}
                                         : send_command(arguments);
        write_answer(answer);
        return answer.exit_code;
    }
    const bool start_hidden = parsed.hidden;

    // One copy per session: a second start shows the first copy's window (a hidden one, at
    // log-on, stays quiet) and ends before it reads or changes anything.
    if (!claim_first_copy()) {
        if (!start_hidden) show_first_copy();
        return 0;
    }

    mark_startup("first copy claimed");

    // Every way out takes the tray icon away first; with no icon yet, that does nothing.
    set_exit_hook(remove_tray_icon);

    // 3. The start-with-Windows registration, for this executable.
    const std::string launch_command = make_launch_command(executable_path());
    const AutoStart autostart(make_system_registry(), autostart_app_name, launch_command,
                              file_exists);

    // 4. The settings file: every setting as the user left it (the defaults for what it does
    //    not hold; all of them when it cannot be read). A file another program holds is waited
    //    for a few seconds; one that stays unreadable is read again before the first save.
    const SettingsFileRead file = ConfigFile::load(settings_patience_at_start);
    mark_startup("settings read");

    // 5. The option shows what Windows will do. The registry is the truth here, not the file:
    //    an entry the user disabled in Task Manager is shown off and kept as it is (the Run
    //    value goes only when the user switches the option off in the program).
    const bool registered = autostart.reconcile_at_startup();
    mark_startup("start with Windows read");

    // 6. The settings to start from. The DDC/CI monitors are not waited for: the engine looks
    //    for them once the dimming is up and reports them (a slow monitor takes seconds), and
    //    the sliders then take the monitor's own levels.
    Settings initial = file.content.settings;
    initial.start_with_windows = registered;

    // 7. The settings channel, and the window's mailbox for the engine's news.
    auto [sender, receiver] = make_channel<SharedSettings>();
    auto mailbox = std::make_shared<gui::Mailbox<Message>>();

    // The window's state; its first snapshot is the first record on the channel.
    AppState state = make_initial_state(std::move(sender), std::nullopt, initial);
    if (file.state == SettingsFileState::Unreadable) {
        state.settings_file_unread = true;
        state.settings_problem = file.problem;
    }
    send_settings(state, false, false);

    // 8. The engine thread, detached for the life of the process, as early as it can be: it
    //    puts the remembered dimming up while this thread makes the window. The level window
    //    (made later) keeps its place out of what the automatic modes measure.
    const auto capture_holes = std::make_shared<CaptureHoles>();
    EngineStartup startup;
    startup.settings_receiver = std::move(receiver);
    startup.launch_command = launch_command;
    startup.capture_holes = capture_holes;
    startup.report = [mailbox](const EngineReport& report) { mailbox->post(from_engine(report)); };
    // The engine starts from the very settings the window starts from.
    startup.initial = state.settings;
    if (file.state == SettingsFileState::Unreadable) startup.settings_file_problem = file.problem;
    const auto engine_started = std::make_shared<std::promise<void>>();
    std::future<void> dimmed = engine_started->get_future();
    startup.started = [engine_started] { engine_started->set_value(); };
    const auto window_is_up = std::make_shared<std::atomic<bool>>(false);
    startup.window_up = [window_is_up] { return window_is_up->load(); };
    try {
        std::thread(run_engine, std::move(startup)).detach();
    } catch (const std::system_error& error) {
        fatal_startup_error("Cannot start the engine thread", error.what());
    }

    // 9. The application icon, decoded once (while the engine puts the dimming up): the
    //    window's icons now, the tray's once the window is up.
    DecodedImage decoded = decode_png(app_icon_png());
    if (!decoded.error.empty()) fatal_startup_error("Gagal load icon", decoded.error);
    mark_startup("icon decoded");
    const AppIcon app_icon(std::move(decoded.image));

    // Dimming from anywhere: the tray icon's clicks, wheel and menu, the shortcuts held for
    // the whole system and the commands of later copies all become the window's messages, so
    // the window shows at once what they changed (on this thread, which serves the tray and
    // the shortcuts' windows). The first frame needs neither the tray icon nor the level window
    // nor the pipe: they are made as soon as the window is up, before its first message is
    // handled.
    std::optional<TrayController> tray_icon;
    std::unique_ptr<LevelWindow> level_window;
    // The shortcuts are held before the window shows, so they work as soon as it does. One
    // another program held is asked for again, now and then while it is missing, and whenever
    // the user opens the window or the tray menu (when they may look for it).
    const std::unique_ptr<GlobalShortcuts> shortcuts = GlobalShortcuts::create(
        [mailbox](ShortcutAction action) { mailbox->post(message_for(action)); },
        [mailbox](const ShortcutStates& states) {
            mailbox->post(msg::ShortcutStatesChanged{states});
        });

    Surroundings surroundings;
    // The mailbox goes to the window before this runs: each keeps a share of it.
    surroundings.window_up = [&, mailbox] {
        window_is_up->store(true);
        const TrayController::Created tray = TrayController::create(app_icon);
        if (!tray.error.empty()) fatal_startup_error("Cannot create the tray icon", tray.error);
        tray_icon = tray.controller;
        mark_startup("tray icon");

        // Commands from the command line of later copies (which wait for the pipe).
        (void)serve_commands(
            [mailbox](msg::CommandReceived command) { mailbox->post(std::move(command)); });

        auto tray_reader = std::make_shared<TrayReader>(tray_icon->item_ids());
        auto answer_tray = [mailbox, tray_reader, held = shortcuts.get()] {
            poll_tray_events(tray_menu_events(), tray_pointer_events(), *tray_reader,
                             [&](const TrayCommand& command) {
                                 if (command.kind == TrayCommandKind::MenuOpening && held) {
                                     held->retry();
                                 }
                                 if (auto message = message_for(command)) mailbox->post(*message);
                             });
        };
        tray_menu_events().set_on_push(answer_tray);
        tray_pointer_events().set_on_push(answer_tray);

        // The level window shows what changed for a moment; the automatic modes leave its
        // place on the screen out of what they measure.
        level_window = LevelWindow::create(capture_holes);
        mark_startup("around the window");
    };
    surroundings.show_level = [&level_window](const DimmingStatus& status) {
        if (level_window) level_window->show({status.method, status.level, status.fraction});
    };
    surroundings.state_changed = [&tray_icon](const AppState& s) {
        if (tray_icon) tray_icon->show_status(tray_status(s.settings));
    };
    surroundings.window_shown = [&shortcuts] {
        if (shortcuts) shortcuts->retry();
    };
    surroundings.hold_shortcuts = [&shortcuts, mailbox](const AppState& s) {
        if (!shortcuts) return;
        if (s.recording) {
            shortcuts->release_all();
        } else {
            mailbox->post(msg::ShortcutStatesChanged{shortcuts->hold(s.settings.shortcuts)});
        }
    };

    // The window appears on a screen already dimmed as the user left it: the engine puts the
    // remembered dimming up within moments, while the window is made (a stuck engine does not
    // hold the window back).
    surroundings.before_show = [&dimmed] {
        (void)dimmed.wait_for(std::chrono::seconds(1));
        mark_startup("engine waited for");
    };

    // 10. The GUI on this thread: the window (hidden with "--hidden") runs its event loop,
    //     which also serves the tray's window.
    // 11. The loop returns only when it ends: 0 normally, 1 after "Error: ..." on standard
    //     error. The process ends here and now: returning would destroy statics under the
    //     running engine thread.
    const int status =
        run_main_window(std::move(state), start_hidden, std::move(mailbox),
                        [&app_icon](void* window) { app_icon.set_window_icons(window); },
                        std::move(surroundings));
    end_process(status);
}
