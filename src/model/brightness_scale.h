#pragma once
// One brightness control per monitor, from full brightness down past the monitor's own minimum.
//
// The scale runs from 100 down to -100:
//   100 .. 0     the monitor's own brightness over DDC/CI, from its maximum down to its minimum
//                (0 is the point where the monitor's own range ends); no overlay;
//     0 .. -100  the monitor stays at its minimum, and the dimming overlay over that monitor
//                alone darkens it from 0 % to the overlay's cap of 90 % (0.9 % a step of 1).
// A monitor that does not answer DDC/CI has no range of its own: the whole scale is the
// overlay, 100 at 0 % down to -100 at 90 % (0.45 % a step of 1).
//
//   level   DDC/CI value (range 0..100)   overlay (DDC/CI)   overlay (no DDC/CI)
//    100        100                           0 %                 0 %
//     50         50                           0 %                22.5 %
//      0          0                           0 %                45 %
//    -50          0                          45 %                67.5 %
//   -100          0                          90 %                90 %
//
// Every level at or below 0 asks the monitor for its minimum, so a monitor that sits there is
// written nothing more while the overlay goes on darkening it.

#include <cstdint>
#include <optional>

namespace brightness_scale {

inline constexpr float TOP = 100.0f;      // full brightness
inline constexpr float MINIMUM = 0.0f;    // the monitor's own minimum
inline constexpr float BOTTOM = -100.0f;  // the overlay at its cap

}  // namespace brightness_scale

// A dimming overlay never covers more than 90 %.
inline constexpr float MAX_OVERLAY_OPACITY = 0.9f;

// Opacity percentage to layered-window alpha: clamped to 0..90 %, truncated; 0..229.
[[nodiscard]] std::uint8_t opacity_to_alpha(float percent);

// A monitor's brightness feature over DDC/CI: the values it takes, lowest and highest.
struct DdcRange {
    int minimum = 0;
    int maximum = 100;
    bool operator==(const DdcRange&) const = default;
};

// What one level asks of a monitor.
struct MonitorOutput {
    std::optional<int> ddc_value;  // nothing for a monitor without DDC/CI
    float overlay_percent = 0.0f;  // 0..90
    std::uint8_t overlay_alpha = 0;
    bool operator==(const MonitorOutput&) const = default;
};

// A level brought onto the scale: clamped to -100..100; a NaN is full brightness.
[[nodiscard]] float scale_level(float level);

// The value written to the monitor's brightness for a level: its range from the minimum (at 0
// and below) to the maximum (at 100), rounded to the nearest value. A range upside down is
// taken as a range of its minimum alone.
[[nodiscard]] int ddc_value_for_level(float level, DdcRange range);
// The level a value read from the monitor stands for (0..100): the inverse of the above.
[[nodiscard]] float level_for_ddc_value(int value, DdcRange range);

// The overlay's opacity over the monitor for a level, in percent (0..90): below 0 only for a
// monitor with DDC/CI, over the whole scale for one without.
[[nodiscard]] float overlay_percent_for_level(float level, bool answers_ddc);

// All a monitor is set to for a level; `ddc` is nothing for a monitor without DDC/CI.
[[nodiscard]] MonitorOutput monitor_output(float level, std::optional<DdcRange> ddc);

// One step along the scale (`step` > 0 brighter, < 0 darker), as a shortcut, the tray's wheel or
// a key on the control takes it. For a monitor with DDC/CI a step that would cross the minimum
// stops on it, either way; the next goes on past it. The result stays on the scale.
[[nodiscard]] float step_level(float level, float step, bool answers_ddc);
