#include <windows.h>

#include "app/autostart_registration.h"
#include "app/engine_thread.h"
#include "app/monitor_list_hook.h"
#include "desktop/autostart.h"
#include "desktop/tray.h"
#include "desktop/tray_events.h"
#include "engine/cycle_wait.h"
#include "engine/ddc_control.h"
#include "engine/dimmer_engine.h"
#include "engine/monitor_events.h"
#include "engine/screen_parts.h"

void run_engine(EngineStartup startup) {
    // The wait between cycles first: the monitors' workers and scans wake it with their news.
    const auto pause = make_cycle_wait();

    EngineParts parts;
    // The overlays and the scene sampler, then the monitor control: it looks for the monitors
    // on a thread of its own and gives each a worker; Auto samples the picture through the
    // same sampler.
    const ScreenWindows windows = build_screen_parts(parts);
    (void)windows;
    DdcOptions options;
    options.wake = [wait = pause.get()] { wait->wake(); };
    auto ddc = std::make_unique<DdcControllers>(
        enumerate_displays,
        SceneSampler{parts.sampler.get(), GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN)},
        startup.ddc_available, std::move(options));
    DdcControllers& monitors = *ddc;
    parts.ddc = std::move(ddc);
    parts.report_monitors = report_monitors_to_window;
    // Monitors coming, going and waking, heard by a window of this thread.
    const auto events = listen_for_monitor_events(
        {[&monitors] { monitors.displays_changed(); }, [&monitors] { monitors.monitors_woke(); }});

    parts.registration = std::make_unique<AutoStartRegistration>(
        AutoStart(make_system_registry(), autostart_app_name, startup.launch_command));
    parts.save_settings = [](const PersistedSettings& settings) { ConfigFile::save(settings); };
    parts.poll_tray = [show_id = startup.show_item_id, exit_id = startup.exit_item_id] {
        poll_tray_events(show_id, exit_id);
    };

    // A snapshot or a tray event ends a resting wait at once; the main thread calls these on
    // each send or push.
    startup.settings_receiver.set_on_send([wait = pause.get()] { wait->wake(); });
    tray_menu_events().set_on_push([wait = pause.get()] { wait->wake(); });
    tray_pointer_events().set_on_push([wait = pause.get()] { wait->wake(); });

    DimmerEngine engine(std::move(parts), std::move(startup.settings_receiver), startup.initial);
    run_engine_loop(engine, *pause);
    ExitThread(0);  // not reached: the loop runs until the process ends
}
