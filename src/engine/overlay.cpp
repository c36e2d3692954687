/*
 * Holds two adapters that pass calls on to one wrapped window: one shares its ownership so that
 * several holders can drive it, the other owns it alone and heeds calls for a single monitor only
 * at index 0. Neither remembers what is shown, so the latest call decides, whichever handle it
 * came through.
 */
#include "engine/overlay.h"

#include <algorithm>

namespace {

class SharedSurface final : public OverlaySurface {
  public:
    // The surface must not be null: the calls below use it unchecked.
    explicit SharedSurface(std::shared_ptr<OverlaySurface> surface)
        : surface_(std::move(surface)) {}
    void show_with_alpha(std::uint8_t alpha) override { surface_->show_with_alpha(alpha); }
    void hide() override { surface_->hide(); }

  private:
    std::shared_ptr<OverlaySurface> surface_;
};

class PrimaryOnly final : public MonitorDimming {
  public:
    explicit PrimaryOnly(std::unique_ptr<OverlaySurface> window) : window_(std::move(window)) {}
    void show_with_alpha(std::uint8_t alpha) override { window_->show_with_alpha(alpha); }
    void hide() override { window_->hide(); }
    void show_monitor_with_alpha(std::size_t monitor, std::uint8_t alpha) override {
        if (monitor == 0) window_->show_with_alpha(alpha);
    }
    void hide_monitor(std::size_t monitor) override {
        if (monitor == 0) window_->hide();
    }

  private:
    std::unique_ptr<OverlaySurface> window_;
};

}  // namespace

std::shared_ptr<MonitorDimming> primary_only(std::unique_ptr<OverlaySurface> window) {
    return std::make_shared<PrimaryOnly>(std::move(window));
}

std::unique_ptr<OverlaySurface> share_surface(std::shared_ptr<OverlaySurface> surface) {
    return std::make_unique<SharedSurface>(std::move(surface));
}
