#pragma once
// Recording fakes for the engine's platform surfaces and seams. Every call lands in one shared
// log, so a test can check both what happened and in what order.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dimmer_engine.h"

struct CallLog {
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
    void clear() { calls.clear(); }
};

class FakeSurface final : public OverlaySurface {
  public:
    FakeSurface(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void show_with_alpha(std::uint8_t alpha) override {
        visible = true;
        this->alpha = alpha;
        log_.add(name_ + ".show(" + std::to_string(alpha) + ")");
    }
    void hide() override {
        visible = false;
        log_.add(name_ + ".hide");
    }
    bool visible = false;  // created hidden
    std::uint8_t alpha = 0;

  private:
    CallLog& log_;
    std::string name_;
};

class FakeSampler final : public ColorSampler {
  public:
    explicit FakeSampler(CallLog& log) : log_(log) {}
    Rgb sample_color(int width, int height) override {
        log_.add("sample(" + std::to_string(width) + "x" + std::to_string(height) + ")");
        return colour;
    }
    [[nodiscard]] std::optional<std::chrono::milliseconds> look_again_within() const override {
        return look_again;
    }
    void set_wake(std::function<void()> w) override { wake = std::move(w); }
    void rest() override { log_.add("sampler.rest"); }

    Rgb colour{};
    // Nothing: the sampler wakes the engine itself (through `wake`) when the picture changed.
    std::optional<std::chrono::milliseconds> look_again;
    std::function<void()> wake;

  private:
    CallLog& log_;
};

class FakeDdcControl final : public DdcControl {
  public:
    explicit FakeDdcControl(CallLog& log, std::optional<DdcLevels> levels = std::nullopt)
        : log_(log), levels_(levels) {}
    void rescan() override { log_.add("ddc.rescan"); }
    void manual_apply_now(float b, float c) override {
        log_.add("ddc.manual_apply_now(" + num(b) + "," + num(c) + ")");
    }
    void manual_tick(float b, float c) override {
        log_.add("ddc.manual_tick(" + num(b) + "," + num(c) + ")");
    }
    void auto_apply_now(float d, float b) override {
        log_.add("ddc.auto_apply_now(" + num(d) + "," + num(b) + ")");
    }
    void auto_tick(float d, float b) override {
        log_.add("ddc.auto_tick(" + num(d) + "," + num(b) + ")");
    }
    void stand_down() override { log_.add("ddc.stand_down"); }
    void set_excluded(const std::vector<std::string>& keys) override {
        excluded = keys;
        std::string list;
        for (const auto& k : keys) list += (list.empty() ? "" : ",") + k;
        log_.add("ddc.set_excluded(" + list + ")");
    }
    void displays_changed() override { log_.add("ddc.displays_changed"); }
    void monitors_woke() override { log_.add("ddc.monitors_woke"); }
    // The levels given at construction, at the first poll: the first look's.
    std::optional<DdcLevels> poll() override { return std::exchange(levels_, std::nullopt); }
    bool settling() const override { return settling_now; }
    void set_monitor_targets(std::vector<DdcMonitorTarget> t) override { targets = std::move(t); }
    std::optional<std::vector<MonitorReport>> take_monitor_list() override {
        return std::exchange(fresh_list, std::nullopt);
    }

    bool settling_now = false;
    std::vector<std::string> excluded;      // as last set
    std::vector<DdcMonitorTarget> targets;  // as last set
    // The list of monitors the next poll finds changed.
    std::optional<std::vector<MonitorReport>> fresh_list;

  private:
    static std::string num(float v) { return std::to_string(static_cast<int>(v)); }
    CallLog& log_;
    std::optional<DdcLevels> levels_;
};

class FakeRegistration final : public Registration {
  public:
    explicit FakeRegistration(CallLog& log) : log_(log) {}
    void enable() override { log_.add("registration.enable"); }
    void disable() override { log_.add("registration.disable"); }

  private:
    CallLog& log_;
};

// An engine over fakes, with handles on each fake for inspection, and a clock the test moves.
// As in the program, one dimming window serves the manual and the automatic overlay.
struct FakeEngine {
    CallLog log;
    FakeSurface* dimming = nullptr;
    FakeSurface* warmth = nullptr;
    FakeSampler* sampler = nullptr;
    CaptureArea* capture_area = nullptr;
    FakeDdcControl* ddc = nullptr;
    SettingsSender sender;
    std::unique_ptr<DimmerEngine> engine;

    std::chrono::steady_clock::time_point now{};
    std::vector<Settings> saves;  // every write of the settings file, in order
    std::vector<std::chrono::steady_clock::time_point> saved_at;  // and when it happened
    bool save_succeeds = true;
    // The settings file as reading it again finds it (a file start-up could not read).
    SettingsFileRead file_on_disk{SettingsFileState::Read, {}, {}};
    std::vector<EngineReport> reports;  // what the window was told, in order

    explicit FakeEngine(const Settings& initial = {}) {
        auto [tx, rx] = make_channel<SharedSettings>();
        sender = tx;
        EngineParts parts;
        auto dimming_surface = std::make_shared<FakeSurface>(log, "dimming");
        auto warmth_surface = std::make_unique<FakeSurface>(log, "warmth");
        dimming = dimming_surface.get();
        warmth = warmth_surface.get();
        auto fake_sampler = std::make_unique<FakeSampler>(log);
        sampler = fake_sampler.get();
        parts.sampler = std::move(fake_sampler);
        parts.capture_area = std::make_unique<CaptureArea>(CaptureArea{1920, 1080});
        capture_area = parts.capture_area.get();
        parts.manual_overlay = std::make_unique<ManualOverlay>(share_surface(dimming_surface));
        parts.auto_overlay = std::make_unique<AutoOverlay>(
            share_surface(dimming_surface),
            SceneSampler{parts.sampler.get(), parts.capture_area.get()});
        parts.warmth_filter = std::make_unique<WarmthFilter>(std::move(warmth_surface));
        auto fake_ddc = std::make_unique<FakeDdcControl>(log);
        ddc = fake_ddc.get();
        parts.ddc = std::move(fake_ddc);
        parts.registration = std::make_unique<FakeRegistration>(log);
        parts.save_settings = [this](const Settings& s) {
            log.add("save");
            if (save_succeeds) saves.push_back(s);
            if (save_succeeds) saved_at.push_back(now);
            return save_succeeds ? SettingsSaved{} : fail(std::string("the file is in use"));
        };
        parts.read_settings = [this] {
            log.add("read_settings");
            return file_on_disk;
        };
        parts.report = [this](const EngineReport& report) { reports.push_back(report); };
        parts.end_process = [this] { log.add("end_process"); };
        parts.follow_screens = [this] { log.add("follow_screens"); };
        parts.clock = [this] { return now; };
        engine = std::make_unique<DimmerEngine>(std::move(parts), std::move(rx), initial);
        log.clear();  // what the engine told its parts when it was made: tests look at `ddc`
    }

    void send(const SharedSettings& s) { sender.send(s); }
    // Runs one cycle and returns the calls it made.
    std::vector<std::string> cycle() {
        log.clear();
        engine->run_cycle();
        return log.calls;
    }
};
