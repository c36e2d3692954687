#pragma once

#include "engine/engine_parts.h"
#include "model/settings.h"

// One engine cycle: tray events, every queued snapshot in order, then one tick pass. The
// wait between cycles belongs to the caller.
class DimmerEngine {
public:
    // `initial` is in force until the first snapshot arrives: the settings the GUI starts from.
    DimmerEngine(EngineParts parts, SettingsReceiver receiver, const Settings& initial);

    void run_cycle();

    [[nodiscard]] const SharedSettings& active() const { return active_; }
    // True while a mode that follows the picture is selected, or the monitors' brightness is
    // still on its way to the picture's level; either needs every cycle.
    [[nodiscard]] bool follows_picture() const;
    SettingsReceiver& receiver() { return receiver_; }

private:
    void process(const SharedSettings& snapshot);
    void apply_now();
    void tick();

    EngineParts parts_;
    SettingsReceiver receiver_;
    SharedSettings active_;
    DimMode previous_dim_mode_ = DimMode::Overlay;
    bool previous_auto_ddc_ = false;
    bool previous_auto_overlay_ = false;
    bool previous_start_with_windows_;
    bool previous_minimize_to_tray_;
};
