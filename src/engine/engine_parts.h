#pragma once
// The components the engine cycle drives. The cycle owns them; the platform start of the
// engine builds the real ones, tests build them over fakes.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/auto_overlay.h"
#include "engine/manual_overlay.h"
#include "engine/monitor_plan.h"
#include "engine/warmth_filter.h"
#include "model/engine_report.h"
#include "model/settings.h"
#include "model/settings_file.h"

// Monitor control over DDC/CI as the engine sees it: the selected controller's passes, the
// rescans that find the monitors again and the news of what was found. None of them waits for
// a monitor.
class DdcControl {
  public:
    virtual ~DdcControl() = default;
    // Looks for the monitors again (the user's "Rescan DDC"), away from the engine.
    virtual void rescan() = 0;
    virtual void manual_apply_now(float brightness, float contrast) = 0;
    virtual void manual_tick(float brightness, float contrast) = 0;
    virtual void auto_apply_now(float dark_level, float bright_level) = 0;
    virtual void auto_tick(float dark_level, float bright_level) = 0;
    // Another method is selected: the monitors keep what they have, and nothing is written
    // again when they wake.
    virtual void stand_down() {}
    // Each monitor's own targets (Manual) and the picture it follows (Auto), by its key; a
    // monitor not listed takes the shared levels and the primary monitor's picture.
    virtual void set_monitor_targets(std::vector<DdcMonitorTarget> targets) { (void)targets; }
    // The list of DDC/CI monitors, once each time it changed (taken in by `poll`).
    virtual std::optional<std::vector<MonitorReport>> take_monitor_list() { return std::nullopt; }
    // Auto: the brightness level a monitor is on its way through (below the minimum too), and
    // the level the picture of a monitor of the capture area asks for; none when not known.
    [[nodiscard]] virtual std::optional<float> auto_level(const std::string& key) const {
        (void)key;
        return std::nullopt;
    }
    [[nodiscard]] virtual std::optional<float> auto_picture_level(std::size_t monitor) const {
        (void)monitor;
        return std::nullopt;
    }
    // The monitors to leave alone, by identity key (the settings' list).
    virtual void set_excluded(const std::vector<std::string>& keys) { (void)keys; }
    // The system reports a change of displays or of devices: look again once it settles.
    virtual void displays_changed() {}
    // The monitors may have reset themselves (resume from sleep, unlock, a display powering
    // on): the targets of the mode in force are written again.
    virtual void monitors_woke() {}
    // Takes in what the monitors and the scans reported since the last call and tells the
    // window what changed. Returns, once, the levels the first look read from the first
    // monitor controlled, for the engine to take as the window does.
    virtual std::optional<DdcLevels> poll() { return std::nullopt; }
    // True while the brightness is still on its way to the picture's level: cycles are
    // needed until it gets there.
    [[nodiscard]] virtual bool settling() const { return false; }
};

// The start-with-Windows registration as the engine changes it after start-up.
class Registration {
  public:
    virtual ~Registration() = default;
    virtual void enable() = 0;
    virtual void disable() = 0;
};

struct EngineParts {
    std::unique_ptr<ColorSampler> sampler;      // shared by both automatic modes
    std::unique_ptr<CaptureArea> capture_area;  // what they sample, shared too
    std::unique_ptr<ManualOverlay> manual_overlay;
    std::unique_ptr<AutoOverlay> auto_overlay;
    std::unique_ptr<WarmthFilter> warmth_filter;
    std::unique_ptr<DdcControl> ddc;
    std::unique_ptr<Registration> registration;
    // Writes every setting into the settings file; says whether it is there, and if not, why.
    std::function<SettingsSaved(const Settings&)> save_settings;
    // Reads the settings file again (a file start-up could not read), with a moment's patience.
    std::function<SettingsFileRead()> read_settings;
    // Tells the window what became of the settings file (on the engine's thread).
    EngineReporter report;
    // Ends the process at once, with status 0 (returns only where that is simulated).
    std::function<void()> end_process;
    // Lays the overlays over the virtual screen as it is now and measures the monitors again,
    // after the screens changed.
    std::function<void()> follow_screens;
    // The displays the system reports, in its order (for the list of monitors); none known
    // when missing.
    std::function<std::vector<SystemDisplay>()> system_displays;
    // The time, for saving once a change has settled.
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
};
