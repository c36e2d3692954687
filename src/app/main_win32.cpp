#include <windows.h>
#include <shellapi.h>

#include <thread>

#include "app/process.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "app/wide_text.h"
#include "engine/dimmer_engine.h"
#include "ui/main_window.h"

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

    const std::string launch_command = make_launch_command(executable_path());
    const PersistedSettings persisted = ConfigFile::load();

    auto ddc_available = std::make_shared<std::atomic<bool>>(false);
    const float probe_brightness = 50.0f;
    const float probe_contrast = 50.0f;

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

    AppState state =
        make_initial_state(std::move(sender), ddc_available, probe_brightness, probe_contrast,
                           persisted.minimize_to_tray, persisted.start_with_windows);
    send_settings(state, false, false);

    return run_main_window(std::move(state), start_hidden);
}
