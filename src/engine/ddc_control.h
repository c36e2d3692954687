#pragma once
// Dimming with the monitor's own controls: the manual controller (brightness and contrast from
// the sliders), the automatic one (brightness between a dark-scene and a bright-scene level,
// following the picture) and the rescan that finds the monitor again.
//
// A write happens only when the rounded target differs from the value known to be on the
// monitor. A failed write still counts as written, so it is not repeated until the target
// changes or an apply-now pass reads the monitor back. Errors are dropped without a message.

#include <cstdint>
#include <optional>
#include <vector>

#include "ddc/ddc_display.h"
#include "engine/engine_parts.h"
#include "engine/scene.h"
#include "model/engine_report.h"
#include "model/settings.h"

class ManualDdcController {
public:
    explicit ManualDdcController(DdcProbe probe) : state_(std::move(probe)) {}

    // When the mode has just been selected or a forced apply arrives: reads the monitor back
    // (it may have been changed on its own buttons), then writes what differs.
    void apply_now(float brightness, float contrast);
    // Once per engine cycle: writes a target that moved a whole step from the known value.
    void tick(float brightness, float contrast);
    // Takes the first of a fresh enumeration in place of the display held so far and reads
    // its levels; with no display found the levels stay as they were.
    void rescan(std::vector<DdcDisplay> found);

    [[nodiscard]] const DdcProbe& state() const { return state_; }
    [[nodiscard]] bool has_display() const { return state_.display.has_value(); }

private:
    void write_differing(float rounded_brightness, float rounded_contrast);

    DdcProbe state_;
};

class AutoDdcController {
public:
    // The value no percentage can equal, so that the first comparison always differs.
    static constexpr std::uint16_t NOTHING_WRITTEN = 999;

    AutoDdcController(std::optional<DdcDisplay> display, SceneSampler scene)
        : display_(std::move(display)), scene_(scene) {}

    // Samples the picture, reads the monitor's brightness back, writes the target if it
    // differs. Only brightness is controlled.
    void apply_now(float dark_level, float bright_level);
    // As `apply_now`, without the read-back.
    void tick(float dark_level, float bright_level);
    // Takes the first of a fresh enumeration in place of the display held so far; the level
    // and the written value stay.
    void rescan(std::vector<DdcDisplay> found);

    [[nodiscard]] float level() const { return level_; }
    [[nodiscard]] std::uint16_t written_level() const { return written_level_; }
    [[nodiscard]] bool has_display() const { return display_.has_value(); }

private:
    void compute_level(float dark_level, float bright_level);
    void write_if_different();

    std::optional<DdcDisplay> display_;
    SceneSampler scene_;
    float level_ = 50.0f;
    std::uint16_t written_level_ = NOTHING_WRITTEN;
};

// Both controllers as the engine drives them. Each holds its own handle to the first monitor,
// from an enumeration of its own.
class DdcControllers final : public DdcControl {
public:
    // Builds the manual controller from a probe of the first display, then the automatic one
    // from a second enumeration, and reports what the probe found. `report` hears that, then
    // what each rescan found.
    DdcControllers(DisplayEnumerator enumerate, SceneSampler scene, EngineReporter report);

    [[nodiscard]] std::optional<DdcLevels> levels_found() const override;
    // Reports whether a monitor answered.
    void rescan() override;
    void manual_apply_now(float brightness, float contrast) override {
        manual_.apply_now(brightness, contrast);
    }
    void manual_tick(float brightness, float contrast) override {
        manual_.tick(brightness, contrast);
    }
    void auto_apply_now(float dark_level, float bright_level) override {
        automatic_.apply_now(dark_level, bright_level);
    }
    void auto_tick(float dark_level, float bright_level) override {
        automatic_.tick(dark_level, bright_level);
    }

    [[nodiscard]] const ManualDdcController& manual() const { return manual_; }
    [[nodiscard]] const AutoDdcController& automatic() const { return automatic_; }

private:
    DisplayEnumerator enumerate_;
    EngineReporter report_;
    ManualDdcController manual_;
    AutoDdcController automatic_;
};
