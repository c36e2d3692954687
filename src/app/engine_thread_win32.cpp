#include <windows.h>

#include "app/autostart_registration.h"
#include "app/engine_thread.h"
#include "base/guard.h"
#include "desktop/autostart.h"
#include "desktop/tray.h"
#include "desktop/tray_events.h"
#include "engine/ddc_control.h"
#include "engine/cycle_wait.h"
#include "engine/dimmer_engine.h"
#include "engine/screen_parts.h"

namespace {

void build_and_run_engine(EngineStartup& startup) {
    EngineParts parts;
    // The overlays and the scene sampler, then the monitor controllers: the manual one probes
    // the first display, then the automatic one opens a handle of its own to it and samples
    // the picture through the same sampler.
    const ScreenWindows windows = build_screen_parts(parts);
    (void)windows;
    parts.ddc = std::make_unique<DdcControllers>(
        enumerate_displays,
        SceneSampler{parts.sampler.get(), GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN)},
        std::move(startup.report));

    parts.registration = std::make_unique<AutoStartRegistration>(
        AutoStart(make_system_registry(), autostart_app_name, startup.launch_command));
    parts.save_settings = [](const PersistedSettings& settings) { ConfigFile::save(settings); };
    parts.poll_tray = [show_id = startup.show_item_id, exit_id = startup.exit_item_id] {
        poll_tray_events(show_id, exit_id);
    };

    const auto pause = make_cycle_wait();
    // A snapshot or a tray event ends a resting wait at once; the main thread calls these on
    // each send or push.
    startup.settings_receiver.set_on_send([wait = pause.get()] { wait->wake(); });
    tray_menu_events().set_on_push([wait = pause.get()] { wait->wake(); });
    tray_pointer_events().set_on_push([wait = pause.get()] { wait->wake(); });

    DimmerEngine engine(std::move(parts), std::move(startup.settings_receiver), startup.initial);
    run_engine_loop(engine, *pause);
}

}  // namespace

void run_engine(EngineStartup startup) {
    // The thread's edge: an exception that escapes the engine ends the program with a message.
    run_guarded([&] { build_and_run_engine(startup); });
    ExitThread(0);  // not reached: the loop runs until the process ends
}
