#include <windows.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include "base/guard.h"
#include "base/process.h"
#include "model/settings_file.h"
#include "app/engine_thread.h"
#include "app/startup.h"
#include "base/utf.h"
#include "desktop/app_icon.h"
#include "desktop/autostart.h"
#include "desktop/tray.h"
#include "ddc/ddc_display.h"
#include "engine/dimmer_engine.h"
#include "ui/main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Every way out takes the tray icon away first; with no icon yet, that does nothing.
    set_exit_hook(remove_tray_icon);
    // An exception nothing caught ends the program with a message too, not with an abort.
    end_terminate_through_fatal_error();

    // 1. The main window is drawn by our own GDI painter, always in software: there is no
    //    renderer to choose and nothing to set.

    // 2. The command line.
    const bool start_hidden = has_hidden_argument(split_command_line(to_utf8(GetCommandLineW())));

    // 3. The start-with-Windows registration, for this executable.
    const std::string launch_command = make_launch_command(executable_path());
    const AutoStart autostart(make_system_registry(), autostart_app_name, launch_command);

    // 4. The settings file (any failure gives both settings false).
    const PersistedSettings persisted = ConfigFile::load();

    // 5. The registration follows the file; failures change nothing and say nothing.
    autostart.sync_at_startup(persisted.start_with_windows);

    // 6. The DDC/CI monitors, probed once; the engine opens its own handles, so this one is
    //    released at once.
    bool ddc_available = false;
    Settings initial;
    initial.start_with_windows = persisted.start_with_windows;
    initial.minimize_to_tray = persisted.minimize_to_tray;
    {
        DdcProbe probe = probe_first_display();
        ddc_available = probe.display.has_value();
        initial.ddc_brightness = probe.brightness;
        initial.ddc_contrast = probe.contrast;
    }

    // 7. The tray icon and its menu. The image is decoded once; the main window gets its icons
    //    from the same pixels.
    DecodedImage decoded = decode_png(app_icon_png());
    if (!decoded.error.empty()) fatal_startup_error("Gagal load icon", decoded.error);
    const AppIcon app_icon(std::move(decoded.image));
    const TrayController::Created tray = TrayController::create(app_icon);
    if (!tray.error.empty()) fatal_startup_error("Cannot create the tray icon", tray.error);

    // 8. The settings channel, and the window's mailbox for the engine's news.
    auto [sender, receiver] = make_channel<SharedSettings>();
    auto mailbox = std::make_shared<gui::Mailbox<Message>>();

    // The window's state; its first snapshot is the first record on the channel.
    AppState state = make_initial_state(std::move(sender), ddc_available, initial);
    send_settings(state, false, false);

    // 9. The engine thread, detached for the life of the process.
    EngineStartup startup;
    startup.settings_receiver = std::move(receiver);
    startup.launch_command = launch_command;
    startup.show_item_id = tray.controller.show_item_id();
    startup.exit_item_id = tray.controller.exit_item_id();
    startup.report = [mailbox](const EngineReport& report) { mailbox->post(from_engine(report)); };
    // The engine starts from the very settings the window starts from.
    startup.initial = state.settings;
    try {
        std::thread(run_engine, std::move(startup)).detach();
    } catch (const std::system_error& error) {
        fatal_startup_error("Cannot start the engine thread", error.what());
    }

    // 10. The GUI on this thread: the window (hidden with "--hidden") runs its event loop,
    //     which also serves the tray's window.
    // 11. The loop returns only when it ends: 0 normally, 1 after "Error: ..." on standard
    //     error. The process ends here and now: returning would destroy statics under the
    //     running engine thread.
    const int status =
        run_main_window(std::move(state), start_hidden, std::move(mailbox),
                        [&app_icon](void* window) { app_icon.set_window_icons(window); });
    end_process(status);
}
