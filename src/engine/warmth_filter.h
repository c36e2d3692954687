#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/overlay.h"

// The warm tint's alpha for an intensity: 1..7, or nothing when the tint is to be hidden.
[[nodiscard]] std::optional<std::uint8_t> warmth_alpha(float intensity);

// The blue-light filter: a faint warm window over the whole screen.
class WarmthFilter {
  public:
    explicit WarmthFilter(std::unique_ptr<OverlaySurface> window) : window_(std::move(window)) {}

    void apply_now(bool enabled, float intensity);
    void tick(bool enabled, float intensity);

  private:
    void apply_intensity(float intensity);

    std::unique_ptr<OverlaySurface> window_;
    bool applied_enabled_ = false;
    float applied_intensity_ = -1.0f;  // never applied
};
