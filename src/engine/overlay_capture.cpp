#include "engine/overlay_capture.h"

#include <algorithm>
#include <cmath>
#include <vector>

Rgb overlay_colour(OverlayKind kind) {
    return kind == OverlayKind::Dimming ? Rgb{0, 0, 0} : Rgb{100, 80, 45};
}

struct CapturedOverlays::State {
    struct Layer {
        Rgb colour;
        bool dims = false;
        bool in_capture = false;
        bool shown = false;
        std::uint8_t alpha = 0;
        std::uint64_t raised = 0;  // order in the topmost band: higher is above
    };
    std::vector<Layer> layers;
    // Sets of dimming windows, one window per monitor.
    struct Monitors {
        std::shared_ptr<const MonitorOverlays> set;
        bool in_capture = false;
        std::uint64_t made = 0;             // the raise the windows start at
        std::vector<std::uint64_t> raised;  // by monitor
    };
    std::vector<Monitors> monitor_sets;
    std::uint64_t raises = 0;
};

namespace {

class TrackedSurface final : public OverlaySurface {
  public:
    TrackedSurface(std::unique_ptr<OverlaySurface> window,
                   std::shared_ptr<CapturedOverlays::State> state, std::size_t index)
        : window_(std::move(window)), state_(std::move(state)), index_(index) {}

    void show_with_alpha(std::uint8_t alpha) override {
        window_->show_with_alpha(alpha);
        auto& layer = state_->layers[index_];
        layer.shown = true;
        layer.alpha = alpha;
        layer.raised = ++state_->raises;  // showing puts the window on top
    }

    void hide() override {
        window_->hide();
        state_->layers[index_].shown = false;
    }

  private:
    std::unique_ptr<OverlaySurface> window_;
    std::shared_ptr<CapturedOverlays::State> state_;
    std::size_t index_;
};

class TrackedMonitors final : public MonitorDimming {
  public:
    TrackedMonitors(std::shared_ptr<MonitorOverlays> set,
                    std::shared_ptr<CapturedOverlays::State> state, std::size_t index)
        : set_(std::move(set)), state_(std::move(state)), index_(index) {}

    void show_with_alpha(std::uint8_t alpha) override {
        set_->show_with_alpha(alpha);
        for (std::size_t i = 0; i < set_->count(); ++i) raise(i);
    }
    void hide() override { set_->hide(); }
    void show_monitor_with_alpha(std::size_t monitor, std::uint8_t alpha) override {
        set_->show_monitor_with_alpha(monitor, alpha);
        if (monitor < set_->count()) raise(monitor);
    }
    void hide_monitor(std::size_t monitor) override { set_->hide_monitor(monitor); }

  private:
    void raise(std::size_t monitor) {
        auto& record = state_->monitor_sets[index_];
        if (record.raised.size() <= monitor) record.raised.resize(monitor + 1, record.made);
        record.raised[monitor] = ++state_->raises;  // showing puts the window on top
    }

    std::shared_ptr<MonitorOverlays> set_;
    std::shared_ptr<CapturedOverlays::State> state_;
    std::size_t index_;
};

// One channel seen through a stack of layers, bottom to top: captured = beneath x pass + add.
struct Stack {
    float pass = 1.0f;
    float add = 0.0f;
    void cover(float colour, float opacity) {
        pass *= 1.0f - opacity;
        add = add * (1.0f - opacity) + colour * opacity;
    }
};

}  // namespace

CapturedOverlays::CapturedOverlays() : state_(std::make_shared<State>()) {}

std::unique_ptr<OverlaySurface> CapturedOverlays::track(std::unique_ptr<OverlaySurface> window,
                                                        OverlayKind kind, bool in_capture) {
    State::Layer layer;
    layer.colour = overlay_colour(kind);
    layer.dims = kind == OverlayKind::Dimming;
    layer.in_capture = in_capture;
    layer.raised = ++state_->raises;
    state_->layers.push_back(layer);
    return std::make_unique<TrackedSurface>(std::move(window), state_, state_->layers.size() - 1);
}

std::shared_ptr<MonitorDimming> CapturedOverlays::track_monitors(
    std::shared_ptr<MonitorOverlays> set, bool in_capture) {
    state_->monitor_sets.push_back({set, in_capture, ++state_->raises, {}});
    return std::make_shared<TrackedMonitors>(std::move(set), state_,
                                             state_->monitor_sets.size() - 1);
}

bool CapturedOverlays::dimming_in_capture() const {
    return std::any_of(state_->layers.begin(), state_->layers.end(),
                       [](const State::Layer& l) { return l.dims && l.in_capture; }) ||
           std::any_of(state_->monitor_sets.begin(), state_->monitor_sets.end(),
                       [](const State::Monitors& m) { return m.in_capture; });
}

CapturedOverlays::Recovered CapturedOverlays::without_dimming(ColorMean captured,
                                                              std::size_t monitor) const {
    // The windows over the whole screen, and each set's window over this monitor.
    std::vector<State::Layer> over_monitor;
    for (const auto& set : state_->monitor_sets) {
        const std::optional<std::uint8_t> alpha = set.set->shown(monitor);
        if (!set.in_capture || !alpha) continue;
        State::Layer layer;
        layer.colour = overlay_colour(OverlayKind::Dimming);
        layer.dims = true;
        layer.in_capture = true;
        layer.shown = true;
        layer.alpha = *alpha;
        layer.raised = monitor < set.raised.size() ? set.raised[monitor] : set.made;
        over_monitor.push_back(layer);
    }
    std::vector<const State::Layer*> seen;
    bool dimming_seen = false;
    for (const auto* layers : {&state_->layers, &over_monitor}) {
        for (const auto& layer : *layers) {
            if (!layer.in_capture || !layer.shown || layer.alpha == 0) continue;
            seen.push_back(&layer);
            dimming_seen = dimming_seen || layer.dims;
        }
    }
    if (!dimming_seen) return {captured, 0.0f, false};
    std::sort(seen.begin(), seen.end(),
              [](const auto* a, const auto* b) { return a->raised < b->raised; });

    float pass = 1.0f;
    for (const auto* layer : seen) pass *= 1.0f - static_cast<float>(layer->alpha) / 255.0f;
    if (pass <= 0.0f) return {captured, 0.0f, false};  // nothing of the picture gets through

    auto channel = [&](float value, std::uint8_t Rgb::*part) {
        Stack all;   // what the capture shows
        Stack kept;  // what it would show without the dimming windows
        for (const auto* layer : seen) {
            const float colour = static_cast<float>(layer->colour.*part);
            const float opacity = static_cast<float>(layer->alpha) / 255.0f;
            all.cover(colour, opacity);
            if (!layer->dims) kept.cover(colour, opacity);
        }
        const float beneath = std::clamp((value - all.add) / all.pass, 0.0f, 255.0f);
        return beneath * kept.pass + kept.add;
    };
    const ColorMean colour{channel(captured.red, &Rgb::red), channel(captured.green, &Rgb::green),
                           channel(captured.blue, &Rgb::blue)};
    // Up to one step per blended window (a display may round or truncate), magnified by how
    // little of the picture gets through.
    return {colour, static_cast<float>(seen.size()) / pass, true};
}

CompensatedSampler::CompensatedSampler(std::unique_ptr<PictureReader> reader,
                                       CapturedOverlays overlays)
    : overlays_(std::move(overlays)) {
    monitors_.push_back({ScreenRect{}, std::move(reader)});
}

Rgb CompensatedSampler::sample_color(int capture_width, int capture_height) {
    if (!primary_only_) {
        // The other monitors' readers watch nothing now (a duplication of another output would
        // wake the engine for nothing): they rest until their monitor is sampled again.
        for (std::size_t i = 1; i < monitors_.size(); ++i) {
            if (monitors_[i].reader) monitors_[i].reader->rest();
        }
        primary_only_ = true;
    }
    return sample_monitor(0, {0, 0, capture_width, capture_height});
}

Rgb CompensatedSampler::sample_monitor(std::size_t monitor, const ScreenRect& area) {
    if (monitor > 0) primary_only_ = false;
    if (monitors_.size() <= monitor) monitors_.resize(monitor + 1);
    Monitor& m = monitors_[monitor];
    if (make_ && (!m.reader || m.area != area)) {
        m.reader.reset();  // a duplication of the screen goes before another is made
        m.reader = make_(monitor, area);
        if (m.reader && wake_) m.reader->set_wake(wake_);
        m.area = area;
        m.have_last = false;
    }
    if (!m.reader) return {255, 255, 255};
    const Reading reading = m.reader->read(area.right - area.left, area.bottom - area.top);
    if (reading.unchanged && m.have_last) return to_rgb(m.last.colour);
    const auto now = overlays_.without_dimming(reading.colour, monitor);
    if (now.compensated && m.have_last) {
        const float band = now.uncertainty + m.last.uncertainty;
        auto near = [band](float a, float b) { return std::fabs(a - b) <= band; };
        if (near(now.colour.red, m.last.colour.red) &&
            near(now.colour.green, m.last.colour.green) &&
            near(now.colour.blue, m.last.colour.blue)) {
            return to_rgb(m.last.colour);
        }
    }
    m.last = now;
    m.have_last = true;
    return to_rgb(now.colour);
}

void CompensatedSampler::keep_monitors(std::size_t count) {
    // A watch of a monitor that went would otherwise keep asking for its output.
    if (monitors_.size() > count) monitors_.resize(count);
}

std::optional<std::chrono::milliseconds> CompensatedSampler::look_again_within() const {
    std::optional<std::chrono::milliseconds> soonest;
    bool any = false;
    for (const Monitor& m : monitors_) {
        if (!m.reader) continue;
        any = true;
        const auto within = m.reader->look_again_within();
        if (within && (!soonest || *within < *soonest)) soonest = within;
    }
    if (!any) return first_look;
    return soonest;
}

void CompensatedSampler::set_wake(std::function<void()> wake) {
    wake_ = std::move(wake);
    for (Monitor& m : monitors_) {
        if (m.reader) m.reader->set_wake(wake_);
    }
}

void CompensatedSampler::rest() {
    for (Monitor& m : monitors_) {
        if (m.reader) m.reader->rest();
    }
}
