#include "gui/system_look.h"

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

constexpr std::uint32_t smallest_text_percent = 100;
constexpr std::uint32_t largest_text_percent = 225;

}  // namespace

float text_scale_from_percent(std::optional<std::uint32_t> percent) {
    const std::uint32_t p = std::clamp(percent.value_or(smallest_text_percent),
                                       smallest_text_percent, largest_text_percent);
    return static_cast<float>(p) / 100.0f;
}

Size client_size(Size logical, float scale, Size room) {
    const float want_w = std::round(logical.width * scale);
    const float want_h = std::round(logical.height * scale);
    // A work area too small to hold anything still gets a window of some size.
    const float min_side = std::round(100.0f * scale);
    const auto fit = [min_side](float want, float limit) {
        if (!(limit > 0.0f)) return want;
        return std::min(want, std::max(std::floor(limit), std::min(want, min_side)));
    };
    return {fit(want_w, room.width), fit(want_h, room.height)};
}

Size view_size(Size physical, float scale) {
    if (!(scale > 0.0f)) return physical;
    return {physical.width / scale, physical.height / scale};
}

}  // namespace gui
