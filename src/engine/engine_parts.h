#pragma once
// The components the engine cycle drives. The cycle owns them; the platform start of the
// engine builds the real ones, tests build them over fakes.

#include <functional>
#include <memory>

#include "model/settings_file.h"
#include "engine/auto_overlay.h"
#include "engine/manual_overlay.h"
#include "engine/warmth_filter.h"

// Monitor control over DDC/CI as the engine sees it: the selected controller's passes and the
// rescan that finds the monitor again.
class DdcControl {
public:
    virtual ~DdcControl() = default;
    virtual void rescan() = 0;
    virtual void manual_apply_now(float brightness, float contrast) = 0;
    virtual void manual_tick(float brightness, float contrast) = 0;
    virtual void auto_apply_now(float dark_level, float bright_level) = 0;
    virtual void auto_tick(float dark_level, float bright_level) = 0;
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
};
