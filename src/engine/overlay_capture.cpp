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
    return std::make_unique<TrackedSurface>(std::move(window), state_,
                                            state_->layers.size() - 1);
}

bool CapturedOverlays::dimming_in_capture() const {
    return std::any_of(state_->layers.begin(), state_->layers.end(),
                       [](const State::Layer& l) { return l.dims && l.in_capture; });
}

CapturedOverlays::Recovered CapturedOverlays::without_dimming(ColorMean captured) const {
    std::vector<const State::Layer*> seen;
    bool dimming_seen = false;
    for (const auto& layer : state_->layers) {
        if (!layer.in_capture || !layer.shown || layer.alpha == 0) continue;
        seen.push_back(&layer);
        dimming_seen = dimming_seen || layer.dims;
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

Rgb CompensatedSampler::sample_color(int capture_width, int capture_height) {
    const Reading reading = reader_->read(capture_width, capture_height);
    if (reading.unchanged && have_last_) return to_rgb(last_.colour);
    const auto now = overlays_.without_dimming(reading.colour);
    if (now.compensated && have_last_) {
        const float band = now.uncertainty + last_.uncertainty;
        auto near = [band](float a, float b) { return std::fabs(a - b) <= band; };
        if (near(now.colour.red, last_.colour.red) && near(now.colour.green, last_.colour.green) &&
            near(now.colour.blue, last_.colour.blue)) {
            return to_rgb(last_.colour);
        }
    }
    last_ = now;
    have_last_ = true;
    return to_rgb(now.colour);
}
