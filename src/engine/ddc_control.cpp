#include "engine/ddc_control.h"

#include <cmath>

namespace {

// Releases the display held so far, then keeps the first of the fresh list.
void replace(std::optional<DdcDisplay>& held, std::vector<DdcDisplay> found) {
    held.reset();
    held = keep_first(std::move(found));
}

}  // namespace

void ManualDdcController::write_differing(float rounded_brightness, float rounded_contrast) {
    DdcDisplay& display = *state_.display;
    if (rounded_brightness != state_.written_brightness) {
        (void)write_vcp(display, VcpCode::Brightness, to_vcp_value(rounded_brightness));
        state_.written_brightness = rounded_brightness;
    }
    if (rounded_contrast != state_.written_contrast) {
        (void)write_vcp(display, VcpCode::Contrast, to_vcp_value(rounded_contrast));
        state_.written_contrast = rounded_contrast;
    }
}

void ManualDdcController::apply_now(float brightness, float contrast) {
    state_.brightness = brightness;
    state_.contrast = contrast;
    if (!state_.display) return;
    if (auto b = read_vcp(*state_.display, VcpCode::Brightness); b.ok()) {
        state_.written_brightness = static_cast<float>(b.value().current);
    }
    if (auto c = read_vcp(*state_.display, VcpCode::Contrast); c.ok()) {
        state_.written_contrast = static_cast<float>(c.value().current);
    }
    write_differing(std::round(brightness), std::round(contrast));
}

void ManualDdcController::tick(float brightness, float contrast) {
    state_.brightness = brightness;
    state_.contrast = contrast;
    const float rb = std::round(brightness);
    const float rc = std::round(contrast);
    const bool moved = std::fabs(rb - state_.written_brightness) >= 1.0f ||
                       std::fabs(rc - state_.written_contrast) >= 1.0f;
    if (!moved || !state_.display) return;
    write_differing(rb, rc);
}

void ManualDdcController::rescan(std::vector<DdcDisplay> found) {
    replace(state_.display, std::move(found));
    read_levels(state_);
}

void AutoDdcController::compute_level(float dark_level, float bright_level) {
    const float s = scene_.level();
    level_ = dark_level + (bright_level - dark_level) * s;
}

void AutoDdcController::write_if_different() {
    const std::uint16_t v = to_vcp_value(level_);
    if (v == written_level_) return;
    (void)write_vcp(*display_, VcpCode::Brightness, v);
    written_level_ = v;
}

void AutoDdcController::apply_now(float dark_level, float bright_level) {
    compute_level(dark_level, bright_level);
    if (!display_) return;
    if (auto b = read_vcp(*display_, VcpCode::Brightness); b.ok()) {
        written_level_ = b.value().current;
    }
    write_if_different();
}

void AutoDdcController::tick(float dark_level, float bright_level) {
    compute_level(dark_level, bright_level);
    if (!display_) return;
    write_if_different();
}

void AutoDdcController::rescan(std::vector<DdcDisplay> found) {
    replace(display_, std::move(found));
}

DdcControllers::DdcControllers(DisplayEnumerator enumerate, SceneSampler scene,
                               EngineReporter report)
    : enumerate_(std::move(enumerate)),
      report_(std::move(report)),
      manual_(probe_display(keep_first(enumerate_()))),
      automatic_(keep_first(enumerate_()), scene) {
    if (report_) report_(DdcAvailabilityFound{manual_.has_display(), levels_found()});
}

std::optional<DdcLevels> DdcControllers::levels_found() const {
    if (!manual_.has_display()) return std::nullopt;
    return DdcLevels{manual_.state().brightness, manual_.state().contrast};
}

void DdcControllers::rescan() {
    manual_.rescan(enumerate_());
    automatic_.rescan(enumerate_());
    if (report_) report_(DdcAvailabilityFound{manual_.has_display(), std::nullopt});
}
