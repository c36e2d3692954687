#pragma once
// The components the engine cycle drives. The cycle owns them; the platform start of the
// engine builds the real ones, tests build them over fakes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/monitor_report.h"
#include "model/settings_file.h"
#include "engine/auto_overlay.h"
#include "engine/manual_overlay.h"
#include "engine/warmth_filter.h"

// Monitor control over DDC/CI as the engine sees it: the selected controller's passes and the
// rescan that finds the monitors again. None of them waits for a monitor.
class DdcControl {
public:
    virtual ~DdcControl() = default;
    virtual void rescan() = 0;
    virtual void manual_apply_now(float brightness, float contrast) = 0;
    virtual void manual_tick(float brightness, float contrast) = 0;
    virtual void auto_apply_now(float dark_level, float bright_level) = 0;
    virtual void auto_tick(float dark_level, float bright_level) = 0;
    // Another method is selected: the monitors keep what they have, and nothing is written
    // again when they wake.
    virtual void stand_down() {}
    // The monitors to leave alone, by identity key (the settings' list).
    virtual void set_excluded(const std::vector<std::string>& keys) { (void)keys; }
    // Takes in what the monitors and the scans reported since the last call; gives the report
    // for the window when it changed.
    virtual std::optional<std::vector<MonitorReport>> poll() { return std::nullopt; }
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
    std::unique_ptr<ColorSampler> sampler;  // shared by both automatic modes
    std::unique_ptr<ManualOverlay> manual_overlay;
    std::unique_ptr<AutoOverlay> auto_overlay;
    std::unique_ptr<WarmthFilter> warmth_filter;
    std::unique_ptr<DdcControl> ddc;
    std::unique_ptr<Registration> registration;
    std::function<void(const PersistedSettings&)> save_settings;
    // Drains the tray's queues; may end the process.
    std::function<void()> poll_tray;
    // What is known of each DDC/CI monitor, for the window, each time it changes.
    MonitorReportSink report_monitors;
};
