#include "engine/overlay.h"

#include <algorithm>

namespace {

class SharedSurface final : public OverlaySurface {
public:
    explicit SharedSurface(std::shared_ptr<OverlaySurface> surface) : surface_(std::move(surface)) {}
    void show_with_alpha(std::uint8_t alpha) override { surface_->show_with_alpha(alpha); }
    void hide() override { surface_->hide(); }

private:
    std::shared_ptr<OverlaySurface> surface_;
};

}  // namespace

std::unique_ptr<OverlaySurface> share_surface(std::shared_ptr<OverlaySurface> surface) {
    return std::make_unique<SharedSurface>(std::move(surface));
}

std::uint8_t opacity_to_alpha(float percent) {
    float fraction = percent / 100.0f;
    // The bound first: a NaN compares false, so max turns it into 0 (converting a NaN to an
    // integer would be undefined).
    fraction = std::max(0.0f, fraction);
    fraction = std::min(MAX_OVERLAY_OPACITY, fraction);
    float alpha = fraction * 255.0f;
    alpha = std::clamp(alpha, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(alpha);
}
