#pragma once
// What the user set for every program that changes how a window must look: high contrast with
// its colours, and the size of text ("Make text bigger"). The window reads it when it is made
// and again whenever the system says a setting changed.

#include <cstdint>
#include <optional>

#include "gui/geometry.h"
#include "gui/theme.h"

namespace gui {

struct SystemLook {
    bool high_contrast = false;
    SystemColors colors = {};  // meaningful while high contrast is on
    float text_scale = 1.0f;   // 1 to 2.25: text and everything around it grow by it
    bool operator==(const SystemLook&) const = default;
};

// The text scale for the system's setting in percent (100 to 225, as the setting offers);
// no value, or one out of range, is read as the nearest sensible one (none: 100 %).
[[nodiscard]] float text_scale_from_percent(std::optional<std::uint32_t> percent);

// The client area a window takes, in physical pixels, for content of `logical` size drawn at
// `scale` (the DPI's and the text's together): the whole of it where it fits in `room` (the
// largest client area the screen's work area allows), else as much as does; the content
// scrolls for the rest.
[[nodiscard]] Size client_size(Size logical, float scale, Size room);

// The part of the content the window shows, in logical pixels, for a client area of
// `physical` pixels.
[[nodiscard]] Size view_size(Size physical, float scale);

// Reads the look from the system (Windows only).
[[nodiscard]] SystemLook read_system_look();

}  // namespace gui
