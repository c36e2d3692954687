#pragma once

#include <functional>
#include <string>

#include "model/engine_report.h"
#include "model/settings.h"

// What the engine thread receives when start-up creates it.
struct EngineStartup {
    SettingsReceiver settings_receiver;
    std::string launch_command;
    // Hears the engine's news after start-up, on the engine's thread.
    EngineReporter report;
    // The settings the GUI starts from, in force until the first snapshot arrives.
    Settings initial;
    // Called once the initial settings are on the screen (on the engine thread).
    std::function<void()> started;
};

// The engine thread's body: builds the real components and loops until the process ends.
[[noreturn]] void run_engine(EngineStartup startup);
