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

