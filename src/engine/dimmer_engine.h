#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_parts.h"
#include "model/settings.h"

// How long settings must stay unchanged before they are written: a slider drag is saved once,
// when the user lets it rest, never once per step.
inline constexpr std::chrono::milliseconds settle_before_saving{1000};
// A save that failed (the file held by another program, a folder that cannot be written) is
// tried again after each of these in turn, then at the last one's pace until it succeeds.
inline constexpr std::chrono::milliseconds save_retry_paces[] = {
    std::chrono::milliseconds{1000}, std::chrono::milliseconds{2000},
    std::chrono::milliseconds{5000}, std::chrono::milliseconds{10000}};
// How often the engine cycles while the monitors' brightness moves toward the picture's level.
inline constexpr std::chrono::milliseconds ddc_settling_pace{100};

// One engine cycle: every queued snapshot in order, then one tick pass. The
// wait between cycles belongs to the caller; how long it may last is the engine's to say.
//
// The engine is the one writer of the settings file: it saves the settings in force once they
// have settled, and at once when the process is about to end (a quit from the window or
// the tray, the end of the session), so that no change is ever lost. A save that fails is
// tried again until it succeeds; the window hears why the settings cannot be saved, and when
// they can again. A file start-up could not read is read before the first save, and never
// written over while it stays unreadable: once read, the settings the user did not change in
// this run come from it.
class DimmerEngine {
  public:
    // `initial` is in force until the first snapshot arrives: the settings the GUI starts from,
    // which are taken to be the ones the settings file holds.
    DimmerEngine(EngineParts parts, SettingsReceiver receiver, const Settings& initial);

    // Applies the initial settings at once, so the screen is dimmed as the user left it before
    // anything else happens. The monitor over DDC/CI follows when its control is attached.
    void start();
    // Adds the monitor control (finding the monitor can take a while); applied at once when
    // DDC/CI is the method in force.
    void attach_ddc(std::unique_ptr<DdcControl> ddc);

    void run_cycle();

    // Start-up could not read the settings file (`problem` says why, and the window says it
    // already): it is read again before the first save, and nothing is written until it is.
    void settings_file_unread(std::string problem);

    // The screens changed (resolution, monitors, DPI): the next cycle lays the overlays over
    // the new virtual screen and applies the dimming again; the monitors are looked for again
    // once the change settles.
    void screens_changed();
    // A device came or went (a monitor plugged in or out): the monitors are looked for again
    // once the change settles.
    void devices_changed();
    // The system resumed from sleep or the session was unlocked: the next cycle puts the
    // overlays back on top and applies the dimming again; the monitors, which often reset
    // themselves, get their targets again.
    void resumed();
    // A display powered on again: the monitors get their targets again.
    void monitors_woke();
    // The session is ending: takes every snapshot still queued and saves what is not saved.
    // Windows may end the process any moment after.
    void session_ending();

    [[nodiscard]] const SharedSettings& active() const { return active_; }
    // The monitors as the user sees them, as last reported.
    [[nodiscard]] const std::vector<DisplayInfo>& displays() const { return displays_; }
    // True while a mode that follows the picture is selected (and not paused).
    [[nodiscard]] bool follows_picture() const;
    // How long the engine may rest before settings that changed must be saved; none when
    // nothing waits to be saved.
    [[nodiscard]] std::optional<std::chrono::milliseconds> time_to_save() const;
    // How long the engine may rest before its next cycle: nothing means until it is woken (a
    // snapshot, or the sampler's word that the picture changed); while a mode
    // follows the picture, as long as the sampler can go without looking at the screen; never
    // past the moment settings that changed are due to be saved.
    [[nodiscard]] std::optional<std::chrono::milliseconds> rest_limit() const;
    // How the sampler, watching the picture on its own, wakes a resting engine.
    void set_wake(std::function<void()> wake);
    SettingsReceiver& receiver() { return receiver_; }

  private:
    void process(const SharedSettings& snapshot);
    void apply_now();
    void take_ddc_news();
    // Lists the displays again (with the DDC/CI monitors behind them) and tells the window
    // when the list changed.
    void refresh_displays();
    // Each DDC/CI monitor's own targets to the monitor control.
    void send_ddc_targets();
    // The overlay's part of each monitor's level in the DDC/CI method below the minimum.
    [[nodiscard]] std::vector<float> ddc_overlay_percents() const;
    [[nodiscard]] const std::vector<ScreenRect>& overlay_monitors() const;
    void tick();
    void note_for_saving();
    void save_if_due();
    void flush();
    // Reads the file start-up could not read; false while it stays unreadable.
    bool read_file_late();
    void save_failed(const std::string& problem);
    void tell_problem(const std::string& problem);
    // Takes what is queued, saves, ends the process.
    void quit();

    EngineParts parts_;
    SettingsReceiver receiver_;
    SharedSettings active_;
    // What the screen shows for them (nothing while paused).
    Settings shown_;
    DimMode previous_dim_mode_;
    bool previous_auto_ddc_;
    bool previous_auto_overlay_;
    bool previous_start_with_windows_;
    // What the settings file holds, as far as the engine knows.
    Settings saved_;
    bool unsaved_ = false;
    std::optional<std::chrono::steady_clock::time_point> save_due_;
    // The settings this run started from: a setting that differs from them was changed in it.
    Settings started_from_;
    // Whether the file's content is known (read at start-up, or there was none).
    bool file_known_ = true;
    // The file read late, until the window has taken it: every save takes it in too.
    std::optional<Settings> late_file_;
    // Why the settings cannot be saved, as the window was last told; empty when they can.
    std::string told_problem_;
    std::size_t failed_saves_ = 0;
    std::vector<DisplayInfo> displays_;
    std::vector<MonitorReport> ddc_monitors_;
    bool screens_changed_ = false;
    bool reapply_ = false;
    bool quitting_ = false;
    bool watching_ = false;  // the last cycle ended in a mode that follows the picture
};
