#include "engine/ddc_control.h"

#include <algorithm>
#include <cmath>

#include "model/keyed_list.h"

namespace {

std::size_t index_of(VcpCode code) {
    return code == VcpCode::Brightness ? 0 : 1;
}

std::optional<int> level_of(std::optional<std::uint16_t> value) {
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace

DdcMonitors::DdcMonitors(DisplayEnumerator enumerate, std::function<void()> news, bool threads)
    : news_(std::move(news)),
      threads_(threads),
      scanner_(std::move(enumerate), news_,
               threads ? DisplayScanner::Mode::Thread : DisplayScanner::Mode::Stepped) {}

bool DdcMonitors::excluded(const std::string& key) const {
    return std::find(excluded_.begin(), excluded_.end(), key) != excluded_.end();
}

bool DdcMonitors::adopt_scan() {
    std::optional<std::vector<DdcDisplay>> found = scanner_.take();
    if (!found) return false;
    std::vector<Slot> kept;
    for (DdcDisplay& display : *found) {
        const MonitorIdentity identity = display.identity();
        auto same = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) {
            return s.worker && s.identity.key == identity.key;
        });
        Slot slot;
        if (same != slots_.end()) {
            slot = std::move(*same);
            slot.worker->replace_display(std::move(display));
        } else {
            slot.worker = std::make_unique<MonitorWorker>(
                std::move(display), news_,
                threads_ ? MonitorWorker::Mode::Thread : MonitorWorker::Mode::Stepped);
            slot.left_out = excluded(identity.key);
        }
        slot.identity = identity;
        // What was on a monitor may have changed while it was away or the system reconfigured
        // it: read it again. A monitor left out is not spoken to at all.
        if (!slot.left_out) slot.worker->request_read();
        kept.push_back(std::move(slot));
    }
    // The monitors not found again: their workers end, releasing their handles.
    slots_ = std::move(kept);
    return true;
}

void DdcMonitors::post(VcpCode code, std::uint16_t value, DdcSpan pace) {
    const std::size_t i = index_of(code);
    for (Slot& slot : slots_) {
        if (slot.left_out || (slot.posted[i] == value && slot.pace == pace)) continue;
        slot.worker->set_target(code, value, pace);
        slot.posted[i] = value;
        slot.pace = pace;
    }
}

void DdcMonitors::post_each(VcpCode code,
                            const std::function<std::uint16_t(const std::string&)>& value_for,
                            DdcSpan pace) {
    const std::size_t i = index_of(code);
    for (Slot& slot : slots_) {
        if (slot.left_out) continue;
        const std::uint16_t value = value_for(slot.identity.key);
        if (slot.posted[i] == value && slot.pace == pace) continue;
        slot.worker->set_target(code, value, pace);
        slot.posted[i] = value;
        slot.pace = pace;
    }
}

void DdcMonitors::read_all() {
    for (Slot& slot : slots_) {
        if (!slot.left_out) slot.worker->request_read();
    }
}

void DdcMonitors::rewrite_all() {
    for (Slot& slot : slots_) {
        if (!slot.left_out) slot.worker->rewrite();
    }
}

void DdcMonitors::set_excluded(const std::vector<std::string>& keys) {
    excluded_ = keys;
    for (Slot& slot : slots_) {
        const bool left_out = excluded(slot.identity.key);
        if (left_out == slot.left_out) continue;
        slot.left_out = left_out;
        slot.posted = {};
        if (left_out) {
            slot.worker->stop();
        } else {
            slot.worker->request_read();
        }
    }
}

std::vector<MonitorReport> DdcMonitors::report() const {
    std::vector<MonitorReport> report;
    for (const Slot& slot : slots_) {
        const MonitorState state = slot.worker->state();
        MonitorReport r;
        r.key = slot.identity.key;
        r.name = slot.identity.name;
        r.manufacturer = slot.identity.manufacturer;
        r.product_code = slot.identity.product_code;
        r.serial = slot.identity.serial;
        r.device_path = slot.identity.device_path;
        r.left_out = slot.left_out;
        r.accepting = state.accepting;
        r.brightness = level_of(state.brightness);
        r.contrast = level_of(state.contrast);
        report.push_back(std::move(r));
    }
    return report;
}

std::optional<std::size_t> DdcMonitors::first_controlled() const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].left_out) return i;
    }
    return std::nullopt;
}

void DdcMonitors::step(DdcTime now) {
    scanner_.step(now);
    for (Slot& slot : slots_) slot.worker->step(now);
}

void ManualDdcController::apply_now(float brightness, float contrast, DdcMonitors& monitors,
                                    const std::vector<DdcMonitorTarget>& own) {
    monitors.read_all();
    tick(brightness, contrast, monitors, own);
}

void ManualDdcController::tick(float brightness, float contrast, DdcMonitors& monitors,
                               const std::vector<DdcMonitorTarget>& own) {
    brightness_ = brightness;
    contrast_ = contrast;
    if (own.empty()) {
        monitors.post(VcpCode::Brightness, to_vcp_value(brightness), MANUAL_WRITE_PACE);
        monitors.post(VcpCode::Contrast, to_vcp_value(contrast), MANUAL_WRITE_PACE);
        return;
    }
    monitors.post_each(
        VcpCode::Brightness,
        [&](const std::string& key) {
            const DdcMonitorTarget* t = find_by_key(own, key);
            return to_vcp_value(t ? t->brightness : brightness);
        },
        MANUAL_WRITE_PACE);
    monitors.post_each(
        VcpCode::Contrast,
        [&](const std::string& key) {
            const DdcMonitorTarget* t = find_by_key(own, key);
            return to_vcp_value(t ? t->contrast : contrast);
        },
        MANUAL_WRITE_PACE);
}

void AutoDdcController::sample(float dark_level, float bright_level,
                               const std::vector<DdcMonitorTarget>& own) {
    const auto level_at = [&](float scene) {
        return dark_level + (bright_level - dark_level) * scene;
    };
    // Each picture is looked at once, however many monitors follow it.
    pictures_.assign(scene_.area ? scene_.area->monitor_count() : 0, std::nullopt);
    std::vector<std::pair<std::string, Follow>> followed;
    for (const DdcMonitorTarget& t : own) {
        if (!t.picture || *t.picture >= pictures_.size()) continue;
        std::optional<float>& picture = pictures_[*t.picture];
        if (!picture) picture = level_at(scene_.level_of(*t.picture));
        Follow f{*picture, *picture};
        const auto was =
            std::find_if(own_.begin(), own_.end(), [&](const auto& p) { return p.first == t.key; });
        f.level = was != own_.end() ? was->second.level : shared_.level;
        followed.emplace_back(t.key, f);
    }
    own_ = std::move(followed);
    // The monitors that follow no picture of their own follow the primary monitor's (the first
    // in the system's order), looked at once.
    if (!pictures_.empty() && pictures_[0]) {
        shared_.target = *pictures_[0];
    } else {
        shared_.target = level_at(scene_.level());
        if (!pictures_.empty() && scene_.area->monitors.empty()) pictures_[0] = shared_.target;
    }
}

float AutoDdcController::level(const std::string& key) const {
    for (const auto& [k, f] : own_) {
        if (k == key) return f.level;
    }
    return shared_.level;
}

std::optional<float> AutoDdcController::picture_level(std::size_t monitor) const {
    return monitor < pictures_.size() ? pictures_[monitor] : std::nullopt;
}

bool AutoDdcController::settling() const {
    return shared_.level != shared_.target ||
           std::any_of(own_.begin(), own_.end(),
                       [](const auto& p) { return p.second.level != p.second.target; });
}

void AutoDdcController::post(DdcMonitors& monitors) const {
    if (own_.empty()) {
        monitors.post(VcpCode::Brightness, to_vcp_value(shared_.level), AUTO_WRITE_PACE);
        return;
    }
    // Below the minimum a monitor sits at it (0): the overlay takes it on from there.
    monitors.post_each(
        VcpCode::Brightness, [this](const std::string& key) { return to_vcp_value(level(key)); },
        AUTO_WRITE_PACE);
}

void AutoDdcController::apply_now(float dark_level, float bright_level, DdcTime now,
                                  DdcMonitors& monitors, const std::vector<DdcMonitorTarget>& own) {
    sample(dark_level, bright_level, own);
    shared_.level = shared_.target;
    for (auto& [key, f] : own_) f.level = f.target;
    last_tick_ = now;
    monitors.read_all();
    post(monitors);
}

void AutoDdcController::tick(float dark_level, float bright_level, DdcTime now,
                             DdcMonitors& monitors, const std::vector<DdcMonitorTarget>& own) {
    sample(dark_level, bright_level, own);
    const double elapsed =
        last_tick_ ? std::chrono::duration<double>(now - *last_tick_).count() : 1e9;
    last_tick_ = now;
    const double follow = std::chrono::duration<double>(AUTO_FOLLOW_TIME).count();
    // The brightness approaches the picture's level the same way however often it is asked:
    // it covers 63 % of the way in each AUTO_FOLLOW_TIME.
    const double share = 1.0 - std::exp(-std::max(0.0, elapsed) / follow);
    const auto approach = [share](Follow& f) {
        f.level = static_cast<float>(f.level + (f.target - f.level) * share);
        // Near enough to show the same whole value: there.
        if (std::fabs(f.target - f.level) < 0.5f) f.level = f.target;
    };
    approach(shared_);
    for (auto& [key, f] : own_) approach(f);
    post(monitors);
}

DdcControllers::DdcControllers(DisplayEnumerator enumerate, SceneSampler scene,
                               EngineReporter report, DdcOptions options)
    : report_(std::move(report)),
      options_(std::move(options)),
      news_(std::make_shared<std::atomic<bool>>(true)),
      automatic_(scene),
      monitors_(
          std::move(enumerate),
          [news = news_, wake = options_.wake] {
              news->store(true);
              if (wake) wake();
          },
          options_.threads) {
    monitors_.scan_now();
}

void DdcControllers::rescan() {
    monitors_.scan_now();
}

void DdcControllers::displays_changed() {
    monitors_.scan_after(options_.clock(), options_.settle);
}

void DdcControllers::monitors_woke() {
    if (active_ != Active::None) monitors_.rewrite_all();
}

void DdcControllers::manual_apply_now(float brightness, float contrast) {
    active_ = Active::Manual;
    manual_.apply_now(brightness, contrast, monitors_, targets_);
}

void DdcControllers::manual_tick(float brightness, float contrast) {
    active_ = Active::Manual;
    manual_.tick(brightness, contrast, monitors_, targets_);
}

void DdcControllers::auto_apply_now(float dark_level, float bright_level) {
    active_ = Active::Auto;
    automatic_.apply_now(dark_level, bright_level, options_.clock(), monitors_, targets_);
}

void DdcControllers::auto_tick(float dark_level, float bright_level) {
    active_ = Active::Auto;
    automatic_.tick(dark_level, bright_level, options_.clock(), monitors_, targets_);
}

void DdcControllers::set_excluded(const std::vector<std::string>& keys) {
    monitors_.set_excluded(keys);
    news_->store(true);
}

DdcControllers::FirstLevels DdcControllers::first_levels() const {
    const std::optional<std::size_t> first = monitors_.first_controlled();
    if (!first) return {.answered = true, .levels = std::nullopt};
    const MonitorState state = monitors_.state(*first);
    if (state.reading) return {.answered = false, .levels = std::nullopt};
    if (!state.brightness || !state.contrast) return {.answered = true, .levels = std::nullopt};
    return {.answered = true,
            .levels = DdcLevels{static_cast<float>(*state.brightness),
                                static_cast<float>(*state.contrast)}};
}

std::optional<DdcLevels> DdcControllers::poll() {
    if (!news_->exchange(false)) return std::nullopt;
    if (monitors_.adopt_scan()) look_to_tell_ = true;
    std::optional<DdcLevels> levels;
    std::optional<DdcAvailabilityFound> found;
    if (look_to_tell_ && !first_look_) {
        found = DdcAvailabilityFound{monitors_.size() > 0, std::nullopt};
    } else if (look_to_tell_) {
        // The first look is told once the first monitor has answered its reads, so that the
        // window shows the monitor's own levels from the start.
        if (const FirstLevels first = first_levels(); first.answered) {
            levels = first.levels;
            found = DdcAvailabilityFound{monitors_.size() > 0, levels};
            first_look_ = false;
        }
    }
    if (found) look_to_tell_ = false;

    std::vector<MonitorReport> list = monitors_.report();
    const bool list_changed = reported_ != list;
    if (list_changed) {
        reported_ = list;
        fresh_list_ = list;
    }
    if (report_) {
        if (list_changed) report_(MonitorsFound{std::move(list)});
        if (found) report_(*found);
    }
    return levels;
}
