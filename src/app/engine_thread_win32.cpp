#include <windows.h>

#include <functional>

#include "app/autostart_registration.h"
#include "app/engine_thread.h"
#include "base/guard.h"
#include "base/process.h"
#include "base/startup_trace.h"
#include "desktop/autostart.h"
#include "engine/cycle_wait.h"
#include "engine/ddc_control.h"
#include "engine/dimmer_engine.h"
#include "engine/screen_parts.h"
#include "engine/system_displays.h"
#include "engine/system_events.h"
#include "model/settings_file.h"

namespace {

// Handles this thread's messages (the overlays') until the window is up, a second at most.
void wait_for_the_window(const std::function<bool()>& window_up) {
    const ULONGLONG deadline = GetTickCount64() + 1000;
    while (!window_up() && GetTickCount64() < deadline) {
        (void)MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void build_and_run_engine(EngineStartup& startup) {
    mark_startup("engine thread");
    EngineParts parts;
    // The overlays and the scene sampler first: with them the remembered dimming is on the
    // screen at once, before the monitors are looked for.
    const ScreenWindows windows = build_screen_parts(parts, startup.capture_holes);
    mark_startup("overlay windows");
    ColorSampler* const sampler = parts.sampler.get();
    CaptureArea* const capture_area = parts.capture_area.get();
    parts.follow_screens = [windows, capture_area] { follow_screens(windows, *capture_area); };

    parts.registration = std::make_unique<AutoStartRegistration>(
        AutoStart(make_system_registry(), autostart_app_name, startup.launch_command));
    parts.save_settings = [](const Settings& settings) { return ConfigFile::save(settings); };
    parts.read_settings = [] { return ConfigFile::load(settings_patience_when_saving); };
    parts.report = startup.report;
    parts.system_displays = [] { return system_displays(); };
    parts.end_process = [] { exit_process(); };

    const auto pause = make_cycle_wait();
    // A snapshot ends a resting wait at once; the main thread calls this on each send.
    startup.settings_receiver.set_on_send([wait = pause.get()] { wait->wake(); });

    DimmerEngine engine(std::move(parts), std::move(startup.settings_receiver), startup.initial);
    if (startup.settings_file_problem) engine.settings_file_unread(*startup.settings_file_problem);
    engine.start();
    mark_startup("dimming applied");
    if (startup.started) startup.started();
    if (startup.window_up) wait_for_the_window(startup.window_up);

    // The system's notices arrive on this thread, in the engine's waits.
    // Notices arrive as window messages, which a resting wait handles without ending: each
    // wakes the engine for the cycle that acts on it.
    CycleWait* const wait = pause.get();
    auto waking = [wait](std::function<void()> notice) {
        return [notice = std::move(notice), wait] {
            notice();
            wait->wake();
        };
    };
    SystemEvents events;
    events.screens_changed = waking([&engine] { engine.screens_changed(); });
    events.devices_changed = waking([&engine] { engine.devices_changed(); });
    events.resumed = waking([&engine] { engine.resumed(); });
    events.display_on = waking([&engine] { engine.monitors_woke(); });
    events.session_ending = [&engine] { engine.session_ending(); };
    (void)listen_to_system(std::move(events));
    mark_startup("system notices");

    // The monitor control: it looks for the monitors on a thread of its own and gives each a
    // worker, whose news wakes the engine; Auto samples the picture through the same sampler.
    DdcOptions options;
    options.wake = [wait = pause.get()] { wait->wake(); };
    engine.attach_ddc(
        std::make_unique<DdcControllers>(enumerate_displays, SceneSampler{sampler, capture_area},
                                         std::move(startup.report), std::move(options)));

    mark_startup("monitor scan started");
    run_engine_loop(engine, *pause);
}

}  // namespace

void run_engine(EngineStartup startup) {
    // The thread's edge: an exception that escapes the engine ends the program with a message.
    run_guarded([&] { build_and_run_engine(startup); });
    ExitThread(0);  // not reached: the loop runs until the process ends
}
