#pragma once
// Averaging a picture on the graphics device with mip generation, and the arithmetic around it
// that does not need the device.
//
// Mip generation halves a texture level by level, each texel of a level the mean of a 2 x 2
// block of the one above. Two things keep the last level from being the true mean of a screen:
// - Where a dimension is odd the blocks do not tile it, and the filter drops or misweights the
//   edge texels. So the picture is copied into a texture padded with black to a multiple of
//   2^levels in both directions: every level then halves exactly, and since black adds nothing
//   to a sum, the sum of the last level times 4^levels is the sum of the picture.
// - Each level is stored in 8 bits, so each rounds, and devices round in their own ways: some
//   round half up twice per texel (once per filter direction) and gain half a step per level
//   on busy pictures. The device's gain per level is measured once on a noise pattern, and
//   only as many levels are generated as keep the total within a safe part of one step. The
//   rest of the reduction is a sum over a small level read back, in whole numbers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene.h"

// How a picture of width x height is reduced: copied to the top-left corner of a black texture
// of padded_width x padded_height, halved `levels` times, and the level of read_width x
// read_height read back.
struct ReductionPlan {
    int levels = 0;
    int padded_width = 0;
    int padded_height = 0;
    int read_width = 0;
    int read_height = 0;
    bool operator==(const ReductionPlan&) const = default;
};

[[nodiscard]] ReductionPlan plan_reduction(int width, int height, int levels);

// The texels read back may number at most this: a few kilobytes, copied and summed in
// microseconds.
inline constexpr int read_budget_texels = 1024;

// The fewest levels (at most max_levels) after which the level read back fits the budget.
[[nodiscard]] int levels_for(int width, int height, int max_levels);

// How many levels a device may generate when it gains `gain_per_level` steps per level on a
// noise pattern: the total gain stays within three quarters of a step, which leaves room for
// the final rounding to stay within one step of the true mean. At most `cap`.
[[nodiscard]] int trusted_levels(double gain_per_level, int cap);

// Whole-number sums of the channels of BGRA texels.
struct ChannelTotals {
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
};

// Sums the rows of a BGRA image whose rows start row_pitch bytes apart.
[[nodiscard]] ChannelTotals sum_bgra(const std::uint8_t* data, int width, int height,
                                     std::size_t row_pitch);

// The mean of the picture, from the sums of the level read back after the plan's reduction.
[[nodiscard]] ColorMean mean_from_level(const ChannelTotals& level_sums, const ReductionPlan& plan,
                                        int width, int height);

// A pattern of independent pseudo-random BGRA texels (alpha 255), the same every time; its
// 2 x 2 means fall on every quarter step alike, so it shows a device's rounding gain.
[[nodiscard]] std::vector<std::uint8_t> noise_pattern(int width, int height);

// The part of the captured surface to average. The capture area is the rectangle (0, 0,
// capture_width, capture_height) of the desktop, limited to the screen. The surface holds the
// screen as the display scans it out: turned by the screen's rotation.
enum class ScreenRotation { Identity, Rotate90, Rotate180, Rotate270 };

struct SurfaceBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] int width() const { return right - left; }
    [[nodiscard]] int height() const { return bottom - top; }
    bool operator==(const SurfaceBox&) const = default;
};

[[nodiscard]] SurfaceBox capture_box(ScreenRotation rotation, int surface_width, int surface_height,
                                     int capture_width, int capture_height);
