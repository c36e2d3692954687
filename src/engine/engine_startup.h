#pragma once

#include <string>

#include "ui/app_state.h"

// What the engine thread receives when start-up creates it.
struct EngineStartup {
    SettingsReceiver settings_receiver;
    std::string launch_command;
    std::string show_item_id;
    std::string exit_item_id;
    DdcAvailable ddc_available;
    float initial_ddc_brightness = 50.0f;
    float initial_ddc_contrast = 50.0f;
    bool start_with_windows = false;
    bool minimize_to_tray = false;
};
