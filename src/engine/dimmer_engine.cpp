#include "engine/dimmer_engine.h"

#include <algorithm>
#include <iterator>

DimmerEngine::DimmerEngine(EngineParts parts, SettingsReceiver receiver, const Settings& initial)
    : parts_(std::move(parts)),
      receiver_(std::move(receiver)),
      previous_dim_mode_(initial.dim_mode),
      previous_auto_ddc_(initial.auto_ddc),
      previous_auto_overlay_(initial.auto_overlay),
      previous_start_with_windows_(initial.start_with_windows),
      saved_(initial),
      started_from_(initial) {
    static_cast<Settings&>(active_) = initial;
    // A run starts unpaused.
    shown_ = initial;
    if (parts_.ddc) parts_.ddc->set_excluded(initial.ddc_excluded_monitors);
}

void DimmerEngine::start() {
    refresh_displays();
    // Every component starts from "never applied", so one tick puts up all that is to be seen.
    tick();
    watching_ = follows_picture();
}

void DimmerEngine::attach_ddc(std::unique_ptr<DdcControl> ddc) {
    parts_.ddc = std::move(ddc);
    if (!parts_.ddc) return;
    parts_.ddc->set_excluded(active_.ddc_excluded_monitors);
    const Settings& a = shown_;
    if (a.dim_mode != DimMode::DdcCi) return;
    send_ddc_targets();
    if (a.auto_ddc) {
        parts_.ddc->auto_apply_now(a.ddc_dark_level, a.ddc_bright_level);
    } else {
        parts_.ddc->manual_apply_now(a.ddc_brightness, a.ddc_contrast);
    }
}

void DimmerEngine::settings_file_unread(std::string problem) {
    file_known_ = false;
    told_problem_ = std::move(problem);
    // Looked at again soon, whether or not the user changes anything.
    save_due_ = parts_.clock() + save_retry_paces[0];
}

void DimmerEngine::run_cycle() {
    while (auto snapshot = receiver_.try_receive()) {
        process(*snapshot);
        if (quitting_) return;
    }
    if (parts_.ddc) take_ddc_news();
    if (screens_changed_) {
        screens_changed_ = false;
        reapply_ = true;
        if (parts_.follow_screens) parts_.follow_screens();
        refresh_displays();
    }
    if (reapply_) {
        reapply_ = false;
        apply_now();
    }
    tick();
    // Watching the picture costs something even between samples (a duplication of the screen,
    // memory kept for the copies): none of it is kept while no mode needs the picture.
    const bool watching = follows_picture();
    if (watching_ && !watching && parts_.sampler) parts_.sampler->rest();
    watching_ = watching;
    save_if_due();
}

void DimmerEngine::take_ddc_news() {
    // The sliders start from the monitor's own levels (unless the user's are kept); the window
    // takes the same from the engine's report, and the file need not hear of them.
    if (const auto levels = parts_.ddc->poll()) {
        adopt_monitor_levels(active_, *levels);
        adopt_monitor_levels(saved_, *levels);
        // Levels the monitor reported are not the user's change.
        adopt_monitor_levels(started_from_, *levels);
        shown_ = shown_settings(active_);
        note_for_saving();
    }
    if (auto list = parts_.ddc->take_monitor_list()) {
        ddc_monitors_ = std::move(*list);
        refresh_displays();
    }
}

void DimmerEngine::refresh_displays() {
    if (!parts_.system_displays) return;
    std::vector<DisplayInfo> list = list_displays(parts_.system_displays(), ddc_monitors_);
    if (list == displays_) return;
    displays_ = std::move(list);
    if (parts_.report) parts_.report(DisplaysFound{displays_});
}

const std::vector<ScreenRect>& DimmerEngine::overlay_monitors() const {
    static const std::vector<ScreenRect> none;
    return parts_.capture_area ? parts_.capture_area->monitors : none;
}

void DimmerEngine::send_ddc_targets() {
    if (parts_.ddc)
        parts_.ddc->set_monitor_targets(ddc_monitor_targets(shown_, displays_, overlay_monitors()));
}

std::vector<float> DimmerEngine::ddc_overlay_percents() const {
    const Settings& a = shown_;
    if (!a.auto_ddc || !parts_.ddc)
        return manual_overlay_percents(a, displays_, overlay_monitors());
    // Auto: each monitor's brightness on its way to its picture's level, or for a display
    // without DDC/CI the level its picture asks for, all on the one scale.
    const std::vector<ScreenRect>& monitors = overlay_monitors();
    std::vector<float> percents(std::max<std::size_t>(monitors.size(), 1), 0.0f);
    for (std::size_t i = 0; i < percents.size(); ++i) {
        const DisplayInfo* display = display_under(displays_, monitors, i);
        std::optional<float> level;
        if (display && display->ddc()) {
            level = parts_.ddc->auto_level(display->ddc_monitors.front().key);
        } else if (display) {
            level = parts_.ddc->auto_picture_level(i);
        }
        if (level) percents[i] = overlay_percent_for_level(*level, !display || display->ddc());
    }
    return percents;
}

void DimmerEngine::screens_changed() {
    screens_changed_ = true;
    if (parts_.ddc) parts_.ddc->displays_changed();
}

void DimmerEngine::devices_changed() {
    if (parts_.ddc) parts_.ddc->displays_changed();
}

void DimmerEngine::resumed() {
    reapply_ = true;
    monitors_woke();
}

void DimmerEngine::monitors_woke() {
    if (parts_.ddc) parts_.ddc->monitors_woke();
}

bool DimmerEngine::follows_picture() const {
    return shown_.dim_mode == DimMode::Overlay ? shown_.auto_overlay : shown_.auto_ddc;
}

std::optional<std::chrono::milliseconds> DimmerEngine::time_to_save() const {
    if (!save_due_) return std::nullopt;
    const auto left = *save_due_ - parts_.clock();
    if (left <= left.zero()) return std::chrono::milliseconds{0};
    // Rounded up: waking a moment early would only find the save not yet due.
    return std::chrono::ceil<std::chrono::milliseconds>(left);
}

std::optional<std::chrono::milliseconds> DimmerEngine::rest_limit() const {
    std::optional<std::chrono::milliseconds> limit;
    if (follows_picture() && parts_.sampler) limit = parts_.sampler->look_again_within();
    // The monitors' brightness on its way to the picture's level moves with the time between
    // cycles: it needs them at a steady pace until it gets there, however still the picture.
    if (parts_.ddc && parts_.ddc->settling() && (!limit || *limit > ddc_settling_pace)) {
        limit = ddc_settling_pace;
    }
    if (const auto save = time_to_save(); save && (!limit || *save < *limit)) limit = save;
    return limit;
}

void DimmerEngine::set_wake(std::function<void()> wake) {
    if (parts_.sampler) parts_.sampler->set_wake(std::move(wake));
}

void DimmerEngine::session_ending() {
    while (auto snapshot = receiver_.try_receive()) process(*snapshot);
    flush();
}

void DimmerEngine::quit() {
    quitting_ = true;
    // Whatever the GUI sent before it asked to quit is part of what must be kept.
    while (auto snapshot = receiver_.try_receive()) {
        SharedSettings last = *snapshot;
        last.quit = false;
        process(last);
    }
    flush();
    if (parts_.end_process) parts_.end_process();
}

void DimmerEngine::process(const SharedSettings& snapshot) {
    if (snapshot.rescan_ddc && parts_.ddc) parts_.ddc->rescan();
    if (parts_.ddc && snapshot.ddc_excluded_monitors != active_.ddc_excluded_monitors) {
        parts_.ddc->set_excluded(snapshot.ddc_excluded_monitors);
    }

    if (snapshot.start_with_windows != previous_start_with_windows_) {
        if (snapshot.start_with_windows) {
            parts_.registration->enable();
        } else {
            parts_.registration->disable();
        }
    }

    if (snapshot.file_merged) late_file_.reset();
    const bool pause_changed = snapshot.paused != active_.paused;
    active_ = snapshot;
    shown_ = shown_settings(active_);
    note_for_saving();

    const bool must_apply =
        snapshot.dim_mode != previous_dim_mode_ || snapshot.force_apply || pause_changed ||
        (snapshot.dim_mode == DimMode::DdcCi && snapshot.auto_ddc != previous_auto_ddc_) ||
        (snapshot.dim_mode == DimMode::Overlay && snapshot.auto_overlay != previous_auto_overlay_);
    if (must_apply) apply_now();

    previous_dim_mode_ = snapshot.dim_mode;
    previous_auto_ddc_ = snapshot.auto_ddc;
    previous_auto_overlay_ = snapshot.auto_overlay;
    previous_start_with_windows_ = snapshot.start_with_windows;

    if (snapshot.quit && !quitting_) quit();
}

void DimmerEngine::note_for_saving() {
    // Only the settings are kept: the pause and the desk's override are for this run.
    const Settings& now = active_;
    unsaved_ = now != saved_;
    // Each change starts the wait again; a change back to what is saved needs no write (and
    // what could not be saved no longer matters). A file not read yet is looked at again all
    // the same.
    if (unsaved_) {
        save_due_ = parts_.clock() + settle_before_saving;
    } else if (!file_known_) {
        if (!save_due_) save_due_ = parts_.clock() + save_retry_paces[0];
    } else {
        save_due_.reset();
        failed_saves_ = 0;
        tell_problem({});
    }
}

void DimmerEngine::save_if_due() {
    if (!save_due_ || parts_.clock() < *save_due_) return;
    save_due_.reset();
    flush();
}

void DimmerEngine::flush() {
    save_due_.reset();
    if (!parts_.save_settings) return;
    if (!file_known_) {
        // Read before anything is written, even with nothing to write: the window then shows
        // the file's settings and stops saying they cannot be saved.
        if (!read_file_late()) return;
    } else if (!unsaved_) {
        return;
    }
    Settings now = active_;
    if (late_file_) now = merge_settings(*late_file_, started_from_, now);
    if (now != saved_) {
        const SettingsSaved result = parts_.save_settings(now);
        if (!result.ok()) {
            save_failed(result.error());
            return;
        }
        saved_ = now;
    }
    unsaved_ = false;
    failed_saves_ = 0;
    tell_problem({});
}

bool DimmerEngine::read_file_late() {
    if (!parts_.read_settings) return false;
    const SettingsFileRead file = parts_.read_settings();
    if (file.state == SettingsFileState::Unreadable) {
        save_failed(file.problem);
        return false;
    }
    file_known_ = true;
    if (file.state == SettingsFileState::Read) {
        late_file_ = file.content.settings;
        // What the file holds now, as far as the engine knows.
        saved_ = file.content.settings;
        if (parts_.report) parts_.report(SettingsFileFound{file.content.settings});
    }
    return true;
}

void DimmerEngine::save_failed(const std::string& problem) {
    tell_problem(problem);
    // Tried again on its own, however long nothing changes: until the program ends.
    const std::size_t last = std::size(save_retry_paces) - 1;
    save_due_ = parts_.clock() + save_retry_paces[std::min(failed_saves_, last)];
    ++failed_saves_;
}

void DimmerEngine::tell_problem(const std::string& problem) {
    if (problem == told_problem_) return;
    told_problem_ = problem;
    if (parts_.report) parts_.report(SettingsFileProblem{problem});
}

void DimmerEngine::apply_now() {
    const Settings& a = shown_;
    parts_.warmth_filter->apply_now(a.blue_light_enabled, a.warmth_intensity);
    // One window serves both overlays: the one not selected lets go of it without touching it,
    // and the selected one (or, with DDC/CI, the manual one turning off) sets what it shows.
    if (a.dim_mode == DimMode::DdcCi) {
        parts_.auto_overlay->hand_over();
        if (!a.below_minimum) parts_.manual_overlay->drive_off_now();
        if (parts_.ddc) {
            send_ddc_targets();
            if (a.auto_ddc) {
                parts_.ddc->auto_apply_now(a.ddc_dark_level, a.ddc_bright_level);
            } else {
                parts_.ddc->manual_apply_now(a.ddc_brightness, a.ddc_contrast);
            }
        }
        // Below the minimum, the overlay over each monitor alone takes it on from there.
        if (a.below_minimum) parts_.manual_overlay->apply_each_now(ddc_overlay_percents());
    } else if (a.auto_overlay) {
        if (parts_.ddc) parts_.ddc->stand_down();
        parts_.manual_overlay->hand_over();
        parts_.auto_overlay->apply_now(a.overlay_dark_level, a.overlay_bright_level);
    } else {
        if (parts_.ddc) parts_.ddc->stand_down();
        parts_.auto_overlay->hand_over();
        if (overlay_per_monitor(a)) {
            parts_.manual_overlay->apply_each_now(
                manual_overlay_percents(a, displays_, overlay_monitors()));
        } else {
            parts_.manual_overlay->apply_now(a.overlay_opacity);
        }
    }
}

void DimmerEngine::tick() {
    const Settings& a = shown_;
    parts_.warmth_filter->tick(a.blue_light_enabled, a.warmth_intensity);
    if (a.dim_mode == DimMode::DdcCi) {
        if (parts_.ddc) send_ddc_targets();
        if (parts_.ddc && a.auto_ddc) {
            parts_.ddc->auto_tick(a.ddc_dark_level, a.ddc_bright_level);
        } else if (parts_.ddc) {
            parts_.ddc->manual_tick(a.ddc_brightness, a.ddc_contrast);
        }
        parts_.auto_overlay->drive_off_tick();
        if (a.below_minimum) {
            parts_.manual_overlay->tick_each(ddc_overlay_percents());
        } else {
            parts_.manual_overlay->drive_off_tick();
        }
    } else if (a.auto_overlay) {
        parts_.manual_overlay->drive_off_tick();
        parts_.auto_overlay->tick(a.overlay_dark_level, a.overlay_bright_level);
    } else {
        parts_.auto_overlay->drive_off_tick();
        if (overlay_per_monitor(a)) {
            parts_.manual_overlay->tick_each(
                manual_overlay_percents(a, displays_, overlay_monitors()));
        } else {
            parts_.manual_overlay->tick(a.overlay_opacity);
        }
    }
}
