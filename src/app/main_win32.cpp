#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_channel.h"
#include "app/desk_watch.h"
#include "app/engine_thread.h"
#include "app/from_anywhere.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "base/detached_thread.h"
#include "base/guard.h"
#include "base/message_queue.h"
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

namespace {

using Mailbox = std::shared_ptr<MessageQueue<Message>>;

// A command line that asks for something other than the program: a usage error changes
// nothing; a command goes to the running copy (started hidden first when none runs). The exit
// status this copy ends with then; none when the program is to start.
std::optional<int> answer_command_line(const std::string& command_line,
                                       const Result<ParsedArguments, std::string>& parsed) {
    if (!parsed.ok()) {
        write_answer(usage_error(parsed.error()));
        return exit_usage;
    }
    const std::optional<Command>& command = parsed.value().command;
    if (!command) return std::nullopt;
    // The running copy parses the arguments again, as it does all input from outside.
    std::vector<std::string> arguments = split_command_line(command_line);
    arguments.erase(arguments.begin());
    const CommandAnswer answer = command->kind == CommandKind::Help
                                     ? CommandAnswer{exit_done, usage_text(), ""}
                                     : send_command(arguments);
    write_answer(answer);
    return answer.exit_code;
}

// What the program starts from.
struct Start {
    std::string launch_command;  // this executable's start-with-Windows entry
    SettingsFileRead file;
    Settings settings;
};

// Every setting as the user left it (the defaults for what the file does not hold; all of them
// when it cannot be read: a file another program holds is waited for a few seconds, and one
// that stays unreadable is read again before the first save). "Start with Windows" shows what
// Windows will do: the registry is the truth here, not the file, and an entry the user disabled
// in Task Manager is shown off and kept as it is (the Run value goes only when the user
// switches the option off in the program). The DDC/CI monitors are not waited for: the engine
// looks for them once the dimming is up, and the sliders then take the monitor's own levels.
Start read_start() {
    Start start;
    start.launch_command = make_launch_command(executable_path());
    const AutoStart autostart(make_system_registry(), autostart_app_name, start.launch_command,
                              file_exists);
    start.file = ConfigFile::load(settings_patience_at_start);
    mark_startup("settings read");
    start.settings = start.file.content.settings;
    start.settings.start_with_windows = autostart.reconcile_at_startup();
    mark_startup("start with Windows read");
    return start;
}

// The application's icon, decoded once: the tray and the main window take it from the same
// pixels. Decoding costs the start as much as making the window (the system's imaging library
// is loaded for it), and the window's first frame does not need it: it is decoded once the
// window shows.
AppIcon load_app_icon() {
    auto decoded = decode_png(app_icon_png());
    if (!decoded.ok()) fatal_startup_error("Gagal load icon", decoded.error());
    mark_startup("icon decoded");
    return AppIcon(std::move(decoded).value());
}

// The window's state; its first snapshot is the first record on the channel.
AppState first_state(const Start& start, SettingsSender sender) {
    AppState state = make_initial_state(std::move(sender), std::nullopt, start.settings);
    state.wall_clock = system_wall_clock;
    if (start.file.state == SettingsFileState::Unreadable) {
        state.settings_file_unread = true;
        state.settings_problem = start.file.problem;
    }
    send_settings(state, false, false);
    return state;
}

// The shortcuts held for the whole system; their presses become the window's messages.
std::unique_ptr<GlobalShortcuts> make_shortcuts(const Mailbox& mailbox) {
    return GlobalShortcuts::create(
        [mailbox](ShortcutAction action) {
            // Where the pointer is at the press: a step per monitor is the monitor's under it.
            POINT cursor{};
            std::optional<ScreenPoint> pointer;
            if (GetCursorPos(&cursor)) pointer = ScreenPoint{cursor.x, cursor.y};
            mailbox->post(message_for(action, pointer));
        },
        [mailbox](const ShortcutStates& states) {
            mailbox->post(msg::ShortcutStatesChanged{states});
        });
}

// The tray icon and its menu. What it reports is read as the user meant it and becomes the
// window's message at once; opening the menu asks again for a shortcut another program held
// (the user may be looking for it).
TrayController make_tray(const AppIcon& icon, const Mailbox& mailbox, GlobalShortcuts* shortcuts) {
    auto answer = [mailbox, reader = TrayReader(), shortcuts](const TrayEvent& event) mutable {
        const std::optional<TrayCommand> command = reader.read(event);
        if (!command) return;
        if (command->kind == TrayCommandKind::MenuOpening && shortcuts) shortcuts->retry();
        if (auto message = message_for(*command)) mailbox->post(*message);
    };
    const auto tray = TrayController::create(icon, std::move(answer));
    if (!tray.ok()) fatal_startup_error("Cannot create the tray icon", tray.error());
    return tray.value();
}

// What is made around the window once it is up (the first frame needs none of it): the watch
// on the clock and the desk, the application's icon, the tray icon and the level window.
struct AroundTheWindow {
    std::unique_ptr<DeskWatch> desk_watch;
    std::optional<AppIcon> icon;
    std::optional<TrayController> tray;
    std::unique_ptr<LevelWindow> level_window;
};

// The engine thread, detached for the life of the process, from the very settings the window
// starts from, as early as it can be: it puts the remembered dimming up while this thread makes
// the window. It looks for monitors and listens to the system once the window is up. The
// engine posts on the returned queue once the dimming is up.
std::shared_ptr<MessageQueue<bool>> start_engine(const Start& start, const AppState& state,
                                                 SettingsReceiver receiver,
                                                 std::shared_ptr<CaptureHoles> capture_holes,
                                                 std::shared_ptr<std::atomic<bool>> window_is_up,
                                                 const Mailbox& mailbox) {
    EngineStartup startup;
    startup.settings_receiver = std::move(receiver);
    startup.launch_command = start.launch_command;
    startup.capture_holes = std::move(capture_holes);
    startup.report = [mailbox](const EngineReport& report) { mailbox->post(from_engine(report)); };
    startup.initial = state.settings;
    if (start.file.state == SettingsFileState::Unreadable) {
        startup.settings_file_problem = start.file.problem;
    }
    const auto dimmed = std::make_shared<MessageQueue<bool>>();
    startup.started = [dimmed] { (void)dimmed->post(true); };
    startup.window_up = [window_is_up] { return window_is_up->load(); };
    if (!start_detached_thread([startup = std::make_shared<EngineStartup>(std::move(startup))] {
            run_engine(std::move(*startup));
        })) {
        fatal_startup_error("Cannot start the engine thread", "the system refused a new thread");
    }
    return dimmed;
}

// What the window's state reaches beyond the window: the tray's tooltip and menu, the
// shortcuts (asked for again whenever the window is shown), the level window, and the watch
// on the clock and the desk. The watch, the icons, the tray icon, the level window and the
// command pipe are made as soon as the window is up, before its first message is handled; the
// window shows on a screen already dimmed as the user left it (a stuck engine does not hold it
// back for more than a second).
Surroundings make_surroundings(AroundTheWindow& around, GlobalShortcuts* shortcuts,
                               std::shared_ptr<CaptureHoles> capture_holes,
                               std::shared_ptr<std::atomic<bool>> window_is_up,
                               std::shared_ptr<MessageQueue<bool>> dimmed, const Mailbox& mailbox) {
    Surroundings surroundings;
    surroundings.before_show = [dimmed] {
        (void)dimmed->take_for(std::chrono::seconds(1));
        mark_startup("engine waited for");
    };
    surroundings.window_up = [&around, shortcuts, capture_holes, window_is_up,
                              mailbox](void* window) {
        window_is_up->store(true);
        // The schedule and the desk: the schedule answers for the time now before any other
        // message, then whenever its timer, the clock or the desk says so.
        around.desk_watch =
            DeskWatch::create([mailbox](Message message) { mailbox->post(std::move(message)); });
        mailbox->post(msg::ClockChanged{});
        around.icon.emplace(load_app_icon());
        around.icon->set_window_icons(window);
        around.tray = make_tray(*around.icon, mailbox, shortcuts);
        mark_startup("tray icon");
        // Commands from the command line of later copies (which wait for the pipe).
        (void)serve_commands(
            [mailbox](msg::CommandReceived command) { mailbox->post(std::move(command)); });
        // The level window shows what changed for a moment; the automatic modes leave its
        // place on the screen out of what they measure.
        around.level_window = LevelWindow::create(capture_holes);
        mark_startup("around the window");
    };
    surroundings.show_level = [&around](const DimmingStatus& status) {
        if (around.level_window) {
            around.level_window->show({status.method, status.level, status.fraction});
        }
    };
    surroundings.state_changed = [&around](const AppState& s) {
        if (around.tray) around.tray->show_status(tray_status(s));
        if (around.desk_watch) around.desk_watch->follow(s);
    };
    surroundings.window_shown = [shortcuts] {
        if (shortcuts) shortcuts->retry();
    };
    surroundings.hold_shortcuts = [shortcuts, mailbox](const AppState& s) {
        if (!shortcuts) return;
        if (s.recording) {
            shortcuts->release_all();
        } else {
            mailbox->post(msg::ShortcutStatesChanged{shortcuts->hold(s.settings.shortcuts)});
        }
    };
    return surroundings;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    mark_startup("entry");
    // An exception nothing caught ends the program with a message too, not with an abort.
    end_terminate_through_fatal_error();

    const std::string command_line = to_utf8(GetCommandLineW());
    const auto parsed = parse_command_line(command_line);
    if (const std::optional<int> status = answer_command_line(command_line, parsed)) {
        return *status;
    }
    const bool hidden = parsed.value().hidden;

    // One copy per session: a second start shows the first copy's window (a hidden one, at
    // log-on, stays quiet) and ends before it reads or changes anything.
    if (!claim_first_copy()) {
        if (!hidden) show_first_copy();
        return 0;
    }
    mark_startup("first copy claimed");
    // Every way out takes the tray icon away first; with no icon yet, that does nothing.
    set_exit_hook(remove_tray_icon);

    const Start start = read_start();
    auto [sender, receiver] = make_channel<SharedSettings>();
    const Mailbox mailbox = std::make_shared<MessageQueue<Message>>();
    AppState state = first_state(start, std::move(sender));

    // The dimming first, while the rest is made.
    const auto capture_holes = std::make_shared<CaptureHoles>();
    const auto window_is_up = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<MessageQueue<bool>> dimmed =
        start_engine(start, state, std::move(receiver), capture_holes, window_is_up, mailbox);

    // Dimming from anywhere, on this thread, which serves the tray's and the shortcuts'
    // windows: what they ask becomes the window's messages, so the window shows it at once.
    // The shortcuts are held before the window shows, so they work as soon as it does.
    const std::unique_ptr<GlobalShortcuts> shortcuts = make_shortcuts(mailbox);

    // The window (hidden with "--hidden") runs its event loop on this thread, which also
    // serves the tray's window, until the program ends: 0 normally, 1 after "Error: ..." on
    // standard error. The process ends here and now: returning would destroy statics under
    // the running engine thread.
    AroundTheWindow around;
    end_process(run_main_window(
        std::move(state), hidden, mailbox,
        // Before the icon is decoded (the window is being made) there is none to give.
        [&around](void* window) {
            if (around.icon) around.icon->set_window_icons(window);
        },
        make_surroundings(around, shortcuts.get(), capture_holes, window_is_up, dimmed, mailbox)));
}
