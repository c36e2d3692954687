#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "engine/engine_parts.h"
#include "model/settings.h"

// One engine cycle: tray events, every queued snapshot in order, then one tick pass. The
// wait between cycles belongs to the caller; how long it may last is the engine's to say.
class DimmerEngine {
public:
    // `initial` is in force until the first snapshot arrives: the settings the GUI starts from.
    DimmerEngine(EngineParts parts, SettingsReceiver receiver, const Settings& initial);

    void run_cycle();

    [[nodiscard]] const SharedSettings& active() const { return active_; }
    // True while a mode that follows the picture is selected.
    [[nodiscard]] bool follows_picture() const;
    // How long the engine may rest before its next cycle: nothing means until it is woken (a
    // snapshot, a tray event, or the sampler's word that the picture changed); while a mode
    // follows the picture, as long as the sampler can go without looking at the screen.
    [[nodiscard]] std::optional<std::chrono::milliseconds> rest_limit() const;
    // How the sampler, watching the picture on its own, wakes a resting engine.
    void set_wake(std::function<void()> wake);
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
    bool watching_ = false;  // the last cycle ended in a mode that follows the picture
};
