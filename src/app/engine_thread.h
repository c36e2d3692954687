#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/capture_holes.h"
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
    // Why start-up could not read the settings file; none when it read it or there was none.
    std::optional<std::string> settings_file_problem;
    // Called once the initial settings are on the screen (on the engine thread).
    std::function<void()> started;
    // Whether the window is up. Once the dimming is on the screen, the engine waits for it a
    // second at most (handling its windows' messages meanwhile) before it listens to the
    // system and looks for the monitors, which leaves the processor to the window. Unset: no
    // wait.
    std::function<bool()> window_up;
    // The part of the screen the automatic modes leave out (a window of ours that captures
    // cannot exclude); null leaves nothing out.
    std::shared_ptr<const CaptureHoles> capture_holes;
};

// The engine thread's body: builds the real components and loops until the process ends.
[[noreturn]] void run_engine(EngineStartup startup);
