#include "ddc/vcp.h"

#include <cmath>

std::uint16_t to_vcp_value(float level) {
    const float rounded = std::round(level);
    if (std::isnan(rounded) || rounded < 0.0f) return 0;
    if (rounded > 65535.0f) return 65535;
    return static_cast<std::uint16_t>(rounded);
}
