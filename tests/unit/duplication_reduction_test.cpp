#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/frame_reduction.h"

namespace {

// A picture as the device holds it: BGRA texels, rows packed.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;
    [[nodiscard]] std::uint8_t at(int x, int y, int channel) const {
        return texels[(static_cast<std::size_t>(y) * width + x) * 4 + channel];
    }
};

Picture uniform(int width, int height, Rgb c) {
    Picture p{width, height,
              std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (std::size_t i = 0; i < p.texels.size(); i += 4) {
        p.texels[i] = c.blue;
        p.texels[i + 1] = c.green;
        p.texels[i + 2] = c.red;
        p.texels[i + 3] = 255;
    }
    return p;
}

Picture noise(int width, int height) {
    return {width, height, noise_pattern(width, height)};
}

ColorMean exact_mean(const Picture& p) {
    return mean_from_level(sum_bgra(p.texels.data(), p.width, p.height, p.width * 4u),
                           plan_reduction(p.width, p.height, 0), p.width, p.height);
}

// How a device rounds the mean of a 2 x 2 block to 8 bits.
using Rounding = std::function<std::uint8_t(int, int, int, int)>;

// To the nearest step, ties to even: what a careful device does.
std::uint8_t nearest(int a, int b, int c, int d) {
    return static_cast<std::uint8_t>(std::nearbyint((a + b + c + d) / 4.0));
}

// Filtered across, then down, each time rounding a half up: a device that gains on busy
// pictures.
std::uint8_t half_up_twice(int a, int b, int c, int d) {
    const int top = (a + b + 1) / 2;
    const int bottom = (c + d + 1) / 2;
    return static_cast<std::uint8_t>((top + bottom + 1) / 2);
}

// What the device does with a plan: the picture copied into the corner of a black texture,
// halved level by level, the last level read back and summed.
ColorMean reduce_on_device(const Picture& p, const ReductionPlan& plan, const Rounding& round) {
    Picture level{plan.padded_width, plan.padded_height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(plan.padded_width) *
                                            plan.padded_height * 4)};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width * 4; ++x) {
            level.texels[static_cast<std::size_t>(y) * level.width * 4 + x] =
                p.texels[static_cast<std::size_t>(y) * p.width * 4 + x];
        }
    }
    for (int l = 0; l < plan.levels; ++l) {
        Picture half{level.width / 2, level.height / 2,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(level.width / 2) *
                                               (level.height / 2) * 4)};
        for (int y = 0; y < half.height; ++y) {
            for (int x = 0; x < half.width; ++x) {
                for (int ch = 0; ch < 4; ++ch) {
                    half.texels[(static_cast<std::size_t>(y) * half.width + x) * 4 + ch] =
                        round(level.at(2 * x, 2 * y, ch), level.at(2 * x + 1, 2 * y, ch),
                              level.at(2 * x, 2 * y + 1, ch), level.at(2 * x + 1, 2 * y + 1, ch));
                }
            }
        }
        level = std::move(half);
    }
    EXPECT_EQ(level.width, plan.read_width);
    EXPECT_EQ(level.height, plan.read_height);
    return mean_from_level(
        sum_bgra(level.texels.data(), level.width, level.height, level.width * 4u), plan, p.width,
        p.height);
}

// The gain per level such a device shows on the noise pattern, as the program measures it.
double measured_gain(const Rounding& round) {
    const Picture pattern = noise(256, 256);
    const ColorMean halved = reduce_on_device(pattern, plan_reduction(256, 256, 1), round);
    const ColorMean exact = exact_mean(pattern);
    const double gains[] = {halved.red - exact.red, halved.green - exact.green,
                            halved.blue - exact.blue};
    double most = 0.0;
    for (double g : gains) {
        if (std::fabs(g) > std::fabs(most)) most = g;
    }
    return most;
}

void expect_within_one_step(ColorMean got, ColorMean exact) {
    const Rgb a = to_rgb(got);
    const Rgb b = to_rgb(exact);
    EXPECT_LE(std::abs(a.red - b.red), 1) << got.red << " against " << exact.red;
    EXPECT_LE(std::abs(a.green - b.green), 1) << got.green << " against " << exact.green;
    EXPECT_LE(std::abs(a.blue - b.blue), 1) << got.blue << " against " << exact.blue;
}

}  // namespace

TEST(FrameReduction, PlanPadsEachSideToWholeBlocks) {
    struct Case {
        int width, height, levels;
        ReductionPlan plan;
    };
    const Case cases[] = {
        {1920, 1080, 6, {6, 1920, 1088, 30, 17}},  {1366, 768, 6, {6, 1408, 768, 22, 12}},
        {3840, 2160, 7, {7, 3840, 2176, 30, 17}},  {1, 1, 3, {3, 8, 8, 1, 1}},
        {1366, 768, 0, {0, 1366, 768, 1366, 768}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plan_reduction(c.width, c.height, c.levels), c.plan)
            << c.width << "x" << c.height;
    }
}

TEST(FrameReduction, LevelsAreTheFewestThatFitTheReadBudgetWithinTheTrustedOnes) {
    struct Case {
        int width, height, trusted, levels;
    };
    const Case cases[] = {
        {1920, 1080, 14, 6}, {3840, 2160, 14, 7}, {1366, 768, 14, 6},
        {7680, 4320, 14, 8}, {32, 32, 14, 0},  // small enough to read whole
        {1920, 1080, 1, 1},  {1920, 1080, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levels_for(c.width, c.height, c.trusted), c.levels) << c.width << "x" << c.height;
        const ReductionPlan plan = plan_reduction(c.width, c.height, c.levels);
        if (c.levels < c.trusted) {
            EXPECT_LE(plan.read_width * plan.read_height, read_budget_texels);
        }
    }
}

TEST(FrameReduction, TrustedLevelsKeepTheTotalGainWithinThreeQuartersOfAStep) {
    EXPECT_EQ(trusted_levels(0.0, 14), 14);
    EXPECT_EQ(trusted_levels(0.001, 14), 14);
    EXPECT_EQ(trusted_levels(0.125, 14), 6);
    EXPECT_EQ(trusted_levels(0.5, 14), 1);
    EXPECT_EQ(trusted_levels(-0.5, 14), 1);
    EXPECT_EQ(trusted_levels(0.8, 14), 0);
    EXPECT_EQ(trusted_levels(std::nan(""), 14), 0);
}

TEST(FrameReduction, PaddedReductionGivesTheMeanOfPicturesOfAnySize) {
    // Sizes with odd sides at several levels, where blocks would not tile the picture.
    const int sizes[][2] = {{1366, 768}, {960, 540}, {37, 23}, {1, 1}, {1023, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        const Picture pictures[] = {uniform(size[0], size[1], {200, 100, 51}),
                                    noise(size[0], size[1])};
        for (const Picture& p : pictures) {
            const int levels = levels_for(p.width, p.height, 14);
            expect_within_one_step(
                reduce_on_device(p, plan_reduction(p.width, p.height, levels), nearest),
                exact_mean(p));
        }
    }
}

TEST(FrameReduction, ADeviceThatGainsOnBusyPicturesIsTrustedWithFewerLevels) {
    const double gain = measured_gain(half_up_twice);
    EXPECT_NEAR(gain, 0.5, 0.02);
    EXPECT_NEAR(measured_gain(nearest), 0.0, 0.02);
    const int trusted = trusted_levels(gain, 14);
    EXPECT_EQ(trusted, 1);

    const Picture p = noise(1366, 768);
    const int levels = levels_for(p.width, p.height, trusted);
    expect_within_one_step(
        reduce_on_device(p, plan_reduction(p.width, p.height, levels), half_up_twice),
        exact_mean(p));
    // Where the reduction would go as deep as the read budget alone allows, it would be off by
    // steps: the measure is what keeps it right.
    const ColorMean deep = reduce_on_device(
        p, plan_reduction(p.width, p.height, levels_for(p.width, p.height, 14)), half_up_twice);
    EXPECT_GT(deep.red - exact_mean(p).red, 2.0);
}

TEST(FrameReduction, SumsSkipThePaddingBetweenRows) {
    // Two rows of two texels, rows 12 bytes apart; the gap holds bytes that must not count.
    const std::uint8_t data[] = {1, 2, 3, 255, 4,  5,  6,  255, 99, 99, 99, 99,
                                 7, 8, 9, 255, 10, 11, 12, 255, 99, 99, 99, 99};
    const ChannelTotals t = sum_bgra(data, 2, 2, 12);
    EXPECT_EQ(t.blue, 1u + 4 + 7 + 10);
    EXPECT_EQ(t.green, 2u + 5 + 8 + 11);
    EXPECT_EQ(t.red, 3u + 6 + 9 + 12);
}

TEST(FrameReduction, CaptureAreaIsFoundOnTheSurfaceAsTheScreenIsTurned) {
    struct Case {
        const char* name;
        ScreenRotation rotation;
        int surface_width, surface_height, capture_width, capture_height;
        SurfaceBox box;
    };
    const Case cases[] = {
        {"whole screen", ScreenRotation::Identity, 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
        {"smaller area", ScreenRotation::Identity, 2560, 1440, 1920, 1080, {0, 0, 1920, 1080}},
        {"area beyond the screen",
         ScreenRotation::Identity,
         1280,
         720,
         1920,
         1080,
         {0, 0, 1280, 720}},
        {"upside down", ScreenRotation::Rotate180, 2560, 1440, 1920, 1080, {640, 360, 2560, 1440}},
        // A portrait screen of 1080 x 1920 scanned out as a landscape surface.
        {"quarter turn, whole",
         ScreenRotation::Rotate90,
         1920,
         1080,
         1080,
         1920,
         {0, 0, 1920, 1080}},
        {"quarter turn, part",
         ScreenRotation::Rotate90,
         1920,
         1080,
         1000,
         1500,
         {0, 80, 1500, 1080}},
        {"three quarters, part",
         ScreenRotation::Rotate270,
         1920,
         1080,
         1000,
         1500,
         {420, 0, 1920, 1000}},
        {"nothing", ScreenRotation::Identity, 1920, 1080, 0, 1080, {0, 0, 0, 1080}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture_box(c.rotation, c.surface_width, c.surface_height, c.capture_width,
                              c.capture_height),
                  c.box)
            << c.name;
    }
}
