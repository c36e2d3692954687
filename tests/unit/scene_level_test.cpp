#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene.h"

TEST(SceneLevel, Table) {
    struct Case {
        Rgb colour;
        float level;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0f},          {{89, 89, 89}, 0.0f},  // 34.9 % luma: still dark
        {{128, 128, 128}, 0.5072f},                        // mid grey
        {{166, 166, 166}, 1.0f},                           // 65.1 %
        {{255, 255, 255}, 1.0f},    {{255, 0, 0}, 0.0f},   // pure red: 29.9 %
        {{0, 255, 0}, 0.7900f},                            // pure green: 58.7 %
        {{0, 0, 255}, 0.0f},         // pure blue: 11.4 %, weighted by luma not by its channel
        {{100, 110, 120}, 0.2471f},  // 108.15 / 255 = 42.41 %
        {{153, 153, 153}, 0.8333f},  // white under alpha 102, taken at face value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.colour.red) << "," << int(c.colour.green) << ","
                                        << int(c.colour.blue));
        EXPECT_NEAR(scene_level(c.colour), c.level, 1e-3f);
    }
}

TEST(SceneLevel, EdgesOfTheRampAreExact) {
    // A luma of exactly 35 % is fully dark and of exactly 65 % fully bright; 50 % is halfway.
    // No grey lands on those values, so they are approached from both sides.
    EXPECT_EQ(scene_level({89, 89, 89}), 0.0f);
    EXPECT_GT(scene_level({90, 90, 90}), 0.0f);
    EXPECT_LT(scene_level({165, 165, 165}), 1.0f);
    EXPECT_EQ(scene_level({166, 166, 166}), 1.0f);
    EXPECT_LT(scene_level({127, 127, 127}), 0.5f);
    EXPECT_GT(scene_level({128, 128, 128}), 0.5f);
    // Monotonic across the ramp.
    for (int g = 1; g < 256; ++g) {
        const auto v = static_cast<std::uint8_t>(g);
        const auto u = static_cast<std::uint8_t>(g - 1);
        EXPECT_GE(scene_level({v, v, v}), scene_level({u, u, u})) << g;
    }
}

TEST(ToRgb, RoundsToTheNearestStepWithinTheChannelRange) {
    EXPECT_EQ(to_rgb({127.5f, 127.49f, 0.5f}), (Rgb{128, 127, 1}));
    EXPECT_EQ(to_rgb({-3.0f, 300.0f, 254.6f}), (Rgb{0, 255, 255}));
    EXPECT_EQ(to_rgb({NAN, 12.0f, INFINITY}), (Rgb{0, 12, 255}));
}
