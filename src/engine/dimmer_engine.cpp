#include "engine/dimmer_engine.h"

DimmerEngine::DimmerEngine(EngineParts parts, SettingsReceiver receiver, const Settings& initial)
    : parts_(std::move(parts)),
      receiver_(std::move(receiver)),
      previous_start_with_windows_(initial.start_with_windows),
      previous_minimize_to_tray_(initial.minimize_to_tray) {
    static_cast<Settings&>(active_) = initial;
}

void DimmerEngine::run_cycle() {
    if (parts_.poll_tray) parts_.poll_tray();
    while (auto snapshot = receiver_.try_receive()) process(*snapshot);
    tick();
    // Watching the picture costs something even between samples (a duplication of the screen,
    // memory kept for the copies): none of it is kept while no mode needs the picture.
    const bool watching = follows_picture();
    if (watching_ && !watching && parts_.sampler) parts_.sampler->rest();
    watching_ = watching;
}

bool DimmerEngine::follows_picture() const {
    return active_.dim_mode == DimMode::Overlay ? active_.auto_overlay : active_.auto_ddc;
}

std::optional<std::chrono::milliseconds> DimmerEngine::rest_limit() const {
    if (!follows_picture() || !parts_.sampler) return std::nullopt;
    return parts_.sampler->look_again_within();
}

void DimmerEngine::set_wake(std::function<void()> wake) {
    if (parts_.sampler) parts_.sampler->set_wake(std::move(wake));
}

void DimmerEngine::process(const SharedSettings& snapshot) {
    if (snapshot.rescan_ddc) parts_.ddc->rescan();

    const bool start_changed = snapshot.start_with_windows != previous_start_with_windows_;
    if (start_changed || snapshot.minimize_to_tray != previous_minimize_to_tray_) {
        if (parts_.save_settings) {
            parts_.save_settings({snapshot.start_with_windows, snapshot.minimize_to_tray});
        }
        if (start_changed) {
            if (snapshot.start_with_windows) {
                parts_.registration->enable();
            } else {
                parts_.registration->disable();
            }
        }
    }

    active_ = snapshot;

    const bool must_apply =
        snapshot.dim_mode != previous_dim_mode_ || snapshot.force_apply ||
        (snapshot.dim_mode == DimMode::DdcCi && snapshot.auto_ddc != previous_auto_ddc_) ||
        (snapshot.dim_mode == DimMode::Overlay && snapshot.auto_overlay != previous_auto_overlay_);
    if (must_apply) apply_now();

    previous_dim_mode_ = snapshot.dim_mode;
    previous_auto_ddc_ = snapshot.auto_ddc;
    previous_auto_overlay_ = snapshot.auto_overlay;
    previous_start_with_windows_ = snapshot.start_with_windows;
    previous_minimize_to_tray_ = snapshot.minimize_to_tray;
}

void DimmerEngine::apply_now() {
    const SharedSettings& a = active_;
    parts_.warmth_filter->apply_now(a.blue_light_enabled, a.warmth_intensity);
    if (a.dim_mode == DimMode::DdcCi) {
        parts_.manual_overlay->drive_off_now();
        parts_.auto_overlay->drive_off_now();
        if (a.auto_ddc) {
            parts_.ddc->auto_apply_now(a.ddc_dark_level, a.ddc_bright_level);
        } else {
            parts_.ddc->manual_apply_now(a.ddc_brightness, a.ddc_contrast);
        }
    } else if (a.auto_overlay) {
        // One window serves both overlays: the one turned off lets go of it first, the one
        // selected then shows what it wants.
        parts_.manual_overlay->drive_off_now();
        parts_.auto_overlay->apply_now(a.overlay_dark_level, a.overlay_bright_level);
    } else {
        parts_.auto_overlay->drive_off_now();
        parts_.manual_overlay->apply_now(a.overlay_opacity);
    }
}

void DimmerEngine::tick() {
    const SharedSettings& a = active_;
    parts_.warmth_filter->tick(a.blue_light_enabled, a.warmth_intensity);
    if (a.dim_mode == DimMode::DdcCi) {
        if (a.auto_ddc) {
            parts_.ddc->auto_tick(a.ddc_dark_level, a.ddc_bright_level);
        } else {
            parts_.ddc->manual_tick(a.ddc_brightness, a.ddc_contrast);
        }
        parts_.manual_overlay->drive_off_tick();
        parts_.auto_overlay->drive_off_tick();
    } else if (a.auto_overlay) {
        parts_.manual_overlay->drive_off_tick();
        parts_.auto_overlay->tick(a.overlay_dark_level, a.overlay_bright_level);
    } else {
        parts_.auto_overlay->drive_off_tick();
        parts_.manual_overlay->tick(a.overlay_opacity);
    }
}
