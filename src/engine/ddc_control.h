#pragma once
// Dimming with the monitors' own controls. Every monitor found over DDC/CI gets the shared
// targets, or its own where the engine gives it some: the manual controller takes them from
// the sliders, the automatic one moves each monitor's brightness smoothly toward its picture's
// level. A worker per monitor carries them out
// (ddc/monitor_worker.h): the engine only hands out targets and never waits for a monitor.
//
// Kind to the monitors' memory: a value is written only when it differs from what is known to
// be on the monitor; Manual writes a monitor at most once per 100 ms while a slider moves, Auto
// at most once a second, and both always end on the last target. A failed write is tried again
// after growing gaps until the monitor takes it or the target changes.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ddc/ddc_display.h"
#include "ddc/display_scanner.h"
#include "ddc/monitor_worker.h"
#include "engine/engine_parts.h"
#include "engine/scene.h"
#include "model/engine_report.h"
#include "model/monitor_report.h"
#include "model/settings.h"

// The least time between two writes to one monitor.
inline constexpr DdcSpan MANUAL_WRITE_PACE = std::chrono::milliseconds(100);
inline constexpr DdcSpan AUTO_WRITE_PACE = std::chrono::seconds(1);
// Auto: how quickly the brightness follows the picture (the time constant of its approach).
inline constexpr DdcSpan AUTO_FOLLOW_TIME = std::chrono::seconds(1);
// How long the system's reports of a change of displays must have been quiet before the
// monitors are looked for again.
inline constexpr DdcSpan DISPLAY_CHANGE_SETTLE = std::chrono::seconds(2);

struct DdcOptions {
    // Wakes the engine: a monitor or a scan has news for it. Called from their threads.
    std::function<void()> wake;
    std::function<DdcTime()> clock = [] { return std::chrono::steady_clock::now(); };
    // False for tests: nothing runs on threads of its own; `DdcControllers::step` makes the
    // scans and transfers due.
    bool threads = true;
    DdcSpan settle = DISPLAY_CHANGE_SETTLE;
};

// The monitors the engine reaches: one worker each, in the order of the latest scan, and
// which of them the settings leave out.
class DdcMonitors {
  public:
    DdcMonitors(DisplayEnumerator enumerate, std::function<void()> news, bool threads);

    void scan_now() { scanner_.scan_now(); }
    void scan_after(DdcTime now, DdcSpan settle) { scanner_.scan_after(now, settle); }
    // Takes the list of a finished scan: a monitor still there keeps its worker (and what is
    // known of it) with the fresh handle, a new one gets a worker, one gone is let go; every
    // monitor is then read. Returns whether a scan was taken.
    bool adopt_scan();

    // Hands a target to every monitor not left out.
    void post(VcpCode code, std::uint16_t value, DdcSpan pace);
    // Hands each monitor not left out its own target, by its key.
    void post_each(VcpCode code, const std::function<std::uint16_t(const std::string&)>& value_for,
                   DdcSpan pace);
    // Every monitor not left out reads its levels before it writes anything more.
    void read_all();
    // Every monitor not left out writes its targets again.
    void rewrite_all();
    // Leaves these monitors (by identity key) alone from now on; a monitor taken back reads
    // its levels, then gets the targets.
    void set_excluded(const std::vector<std::string>& keys);

    [[nodiscard]] std::size_t size() const { return slots_.size(); }
    [[nodiscard]] std::vector<MonitorReport> report() const;
    [[nodiscard]] MonitorWorker& worker(std::size_t i) { return *slots_[i].worker; }
    [[nodiscard]] MonitorState state(std::size_t i) const { return slots_[i].worker->state(); }
    // The first monitor not left out, in the order of the latest scan.
    [[nodiscard]] std::optional<std::size_t> first_controlled() const;

    // Stepped mode: the scan and every transfer due at `now`.
    void step(DdcTime now);

  private:
    struct Slot {
        MonitorIdentity identity;
        std::unique_ptr<MonitorWorker> worker;
        bool left_out = false;
        // What was last handed to the worker, so that a tick that changes nothing costs nothing.
        std::array<std::optional<std::uint16_t>, 2> posted;
        DdcSpan pace{};
    };
    [[nodiscard]] bool excluded(const std::string& key) const;

    std::function<void()> news_;
    bool threads_;
    std::vector<std::string> excluded_;
    std::vector<Slot> slots_;
    DisplayScanner scanner_;  // last: its thread may call news_ until it is destroyed
};

class ManualDdcController {
  public:
    explicit ManualDdcController(float brightness = 50.0f, float contrast = 50.0f)
        : brightness_(brightness), contrast_(contrast) {}

    // When the mode has just been selected or a forced apply arrives: every monitor reads its
    // levels back (they may have been changed on its own buttons), then writes what differs.
    void apply_now(float brightness, float contrast, DdcMonitors& monitors,
                   const std::vector<DdcMonitorTarget>& own = {});
    // Once per engine cycle: the targets as whole values, for the monitors to write where they
    // differ (70 writes 70). A monitor with targets of its own in `own` gets them instead.
    void tick(float brightness, float contrast, DdcMonitors& monitors,
              const std::vector<DdcMonitorTarget>& own = {});

    [[nodiscard]] float brightness() const { return brightness_; }
    [[nodiscard]] float contrast() const { return contrast_; }

  private:
    float brightness_;
    float contrast_;
};

class AutoDdcController {
  public:
    explicit AutoDdcController(SceneSampler scene) : scene_(scene) {}

    // Samples the picture and takes its level at once; every monitor reads its brightness
    // back, then writes it if it differs. Only brightness is controlled. A monitor listed in
    // `own` with a picture follows that monitor's picture; the others the primary monitor's.
    void apply_now(float dark_level, float bright_level, DdcTime now, DdcMonitors& monitors,
                   const std::vector<DdcMonitorTarget>& own = {});
    // Samples the picture; the brightness moves toward its level smoothly and reaches it
    // exactly once the picture stays.
    void tick(float dark_level, float bright_level, DdcTime now, DdcMonitors& monitors,
              const std::vector<DdcMonitorTarget>& own = {});

    // The primary monitor's picture's level: the brightness to reach.
    [[nodiscard]] float target() const { return shared_.target; }
    // The brightness on its way there, as handed to the monitors (rounded).
    [[nodiscard]] float level() const { return shared_.level; }
    // A monitor's own, by key (the shared one for a monitor that follows no picture of its own).
    [[nodiscard]] float level(const std::string& key) const;
    // The level the picture of a monitor of the capture area asked for at the last sample.
    [[nodiscard]] std::optional<float> picture_level(std::size_t monitor) const;
    [[nodiscard]] bool settling() const;

  private:
    struct Follow {
        float target = 50.0f;
        float level = 50.0f;
        bool operator==(const Follow&) const = default;
    };
    void sample(float dark_level, float bright_level, const std::vector<DdcMonitorTarget>& own);
    void post(DdcMonitors& monitors) const;

    SceneSampler scene_;
    Follow shared_;
    // The monitors that follow a picture of their own, by key.
    std::vector<std::pair<std::string, Follow>> own_;
    std::vector<std::optional<float>> pictures_;  // by monitor of the capture area
    std::optional<DdcTime> last_tick_;
};

// Both controllers over the monitors, as the engine drives them.
class DdcControllers final : public DdcControl {
  public:
    // Starts looking for monitors at once, away from the engine. `report` hears, on the
    // engine's thread, what each look found (the first one with the levels of the first
    // monitor controlled, once it has been read) and each change of the list of monitors.
    DdcControllers(DisplayEnumerator enumerate, SceneSampler scene, EngineReporter report,
                   DdcOptions options = {});

    // Looks for monitors again, away from the engine; the list changes when the scan ends.
    void rescan() override;
    void manual_apply_now(float brightness, float contrast) override;
    void manual_tick(float brightness, float contrast) override;
    void auto_apply_now(float dark_level, float bright_level) override;
    void auto_tick(float dark_level, float bright_level) override;
    void stand_down() override { active_ = Active::None; }
    void set_excluded(const std::vector<std::string>& keys) override;
    void set_monitor_targets(std::vector<DdcMonitorTarget> targets) override {
        targets_ = std::move(targets);
    }
    std::optional<DdcLevels> poll() override;
    std::optional<std::vector<MonitorReport>> take_monitor_list() override {
        return std::exchange(fresh_list_, std::nullopt);
    }
    [[nodiscard]] std::optional<float> auto_level(const std::string& key) const override {
        if (active_ != Active::Auto) return std::nullopt;
        return automatic_.level(key);
    }
    [[nodiscard]] std::optional<float> auto_picture_level(std::size_t monitor) const override {
        if (active_ != Active::Auto) return std::nullopt;
        return automatic_.picture_level(monitor);
    }
    [[nodiscard]] bool settling() const override {
        return active_ == Active::Auto && automatic_.settling();
    }

    void displays_changed() override;
    void monitors_woke() override;

    [[nodiscard]] const ManualDdcController& manual() const { return manual_; }
    [[nodiscard]] const AutoDdcController& automatic() const { return automatic_; }
    [[nodiscard]] DdcMonitors& monitors() { return monitors_; }
    // Without threads (tests): the scan and the transfers due at `now`.
    void step(DdcTime now) { monitors_.step(now); }

  private:
    enum class Active : std::uint8_t { None, Manual, Auto };

    // What the first monitor controlled has told of its levels.
    struct FirstLevels {
        // Whether its reads are done (or there is no monitor to read): only then is the look
        // told.
        bool answered = false;
        // Its levels once answered; none when the reads failed or every monitor is left out.
        std::optional<DdcLevels> levels;
    };
    [[nodiscard]] FirstLevels first_levels() const;

    EngineReporter report_;
    DdcOptions options_;
    // A finished look not yet told to the window, and whether it is the first.
    bool look_to_tell_ = false;
    bool first_look_ = true;
    // Set from the workers' and the scanner's threads; shared so that a late call finds it.
    std::shared_ptr<std::atomic<bool>> news_;
    std::optional<std::vector<MonitorReport>> reported_;
    // The list as it changed, until the engine takes it.
    std::optional<std::vector<MonitorReport>> fresh_list_;
    std::vector<DdcMonitorTarget> targets_;
    ManualDdcController manual_;
    AutoDdcController automatic_;
    Active active_ = Active::None;
    DdcMonitors monitors_;  // last: its threads may call back until it is destroyed
};
