#include <windows.h>
#include <shellapi.h>

#include <thread>

#include "app/process.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "app/wide_text.h"
#include "ddc/ddc_display.h"
#include "engine/dimmer_engine.h"

namespace {

std::vector<std::string> command_line_arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(argv[i]));
    LocalFree(argv);
    return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The main window is drawn by our own GDI painter, always in software: there is no
    // renderer to choose.
    const bool start_hidden = has_hidden_argument(command_line_arguments());
    (void)start_hidden;

    const std::string launch_command = make_launch_command(executable_path());
    const PersistedSettings persisted = ConfigFile::load();

    // Probe the monitors once; the engine opens its own handles, so this one goes at once.
    auto ddc_available = std::make_shared<std::atomic<bool>>(false);
    float probe_brightness = 50.0f;
    float probe_contrast = 50.0f;
    {
        DdcProbe probe = probe_first_display();
        ddc_available->store(probe.display.has_value());
        probe_brightness = probe.brightness;
        probe_contrast = probe.contrast;
    }

    auto [sender, receiver] = make_channel<SharedSettings>();

    EngineStartup startup;
    startup.settings_receiver = std::move(receiver);
    startup.launch_command = launch_command;
    startup.ddc_available = ddc_available;
    startup.initial_ddc_brightness = probe_brightness;
    startup.initial_ddc_contrast = probe_contrast;
    startup.start_with_windows = persisted.start_with_windows;
    startup.minimize_to_tray = persisted.minimize_to_tray;
    try {
        std::thread(run_engine, std::move(startup)).detach();
    } catch (const std::system_error& error) {
        fatal_startup_error("Cannot start the engine thread", error.what());
    }

    const AppState state =
        make_initial_state(std::move(sender), ddc_available, probe_brightness, probe_contrast,
                           persisted.minimize_to_tray, persisted.start_with_windows);
    send_settings(state, false, false);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
