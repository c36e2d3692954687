// What the level window draws: its size for the texts, the bar for the fraction, the colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/fixed_width_font.h"
#include "ui/level_window.h"
#include "ui/style.h"

namespace {

const FixedWidthFont font;
const gui::Theme theme = style::dark_theme();

template <class Op>
std::vector<Op> ops_of(const LevelPicture& p) {
    std::vector<Op> found;
    for (const gui::DrawOp& op : p.draw) {
        if (const auto* o = std::get_if<Op>(&op)) found.push_back(*o);
    }
    return found;
}

// The fills after the background: the rail, then the filled part when there is one.
std::vector<gui::FillRect> bar_of(const LevelPicture& p) {
    std::vector<gui::FillRect> fills = ops_of<gui::FillRect>(p);
    fills.erase(fills.begin());
    return fills;
}

}  // namespace

TEST(LevelPicture, TheBarIsFilledToTheFractionWithinItsRail) {
    const float inner = level_min_width - 2 * level_padding;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fraction;
        float filled;  // width of the filled part; 0: none drawn
    };
    for (const Case c : {Case{0.4f, 0.4f * inner}, Case{1.0f, inner}, Case{1.7f, inner},
                         Case{0.0f, 0.0f}, Case{-0.2f, 0.0f}, Case{nan, 0.0f}}) {
        SCOPED_TRACE(c.fraction);
        const LevelPicture p = level_picture({"Overlay", "40 %", c.fraction}, theme, font);
        const auto bar = bar_of(p);
        ASSERT_EQ(bar.size(), c.filled > 0 ? 2u : 1u);
        EXPECT_EQ(bar[0].color, theme.rail);
        EXPECT_FLOAT_EQ(bar[0].rect.width, inner);
        EXPECT_FLOAT_EQ(bar[0].rect.height, level_bar_height);
        EXPECT_LE(bar[0].rect.bottom(), p.size.height - level_padding + 0.01f);
        if (c.filled > 0) {
            EXPECT_EQ(bar[1].color, theme.accent);
            EXPECT_FLOAT_EQ(bar[1].rect.x, bar[0].rect.x);
            EXPECT_FLOAT_EQ(bar[1].rect.y, bar[0].rect.y);
            EXPECT_NEAR(bar[1].rect.width, c.filled, 1e-4);
        }
    }
}

TEST(LevelPicture, WithoutAFractionTheTextsStandInTheMiddleOfTheSameSize) {
    const LevelPicture with = level_picture({"Overlay", "40 %", 0.4f}, theme, font);
    const LevelPicture paused =
        level_picture({"Auto overlay", "Paused", std::nullopt}, theme, font);
    EXPECT_TRUE(bar_of(paused).empty());
    EXPECT_EQ(paused.size, with.size);

    const auto texts = ops_of<gui::TextLine>(paused);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Auto overlay");
    EXPECT_EQ(texts[1].text, "Paused");
    EXPECT_NEAR(texts[0].rect.y + texts[1].rect.bottom(), paused.size.height, 1e-3);
    for (const auto& t : texts) EXPECT_EQ(t.align, gui::TextAlign::Center);
    EXPECT_GT(texts[1].size, texts[0].size) << "the level in large type";
}

TEST(LevelPicture, GrowsForALongTextAndTakesTheUsersColoursInHighContrast) {
    // 13 px method text: 6.5 px a character in the fake font.
    const std::string method(40, 'x');
    const LevelPicture p = level_picture({method, "40 %", 0.4f}, theme, font);
    EXPECT_FLOAT_EQ(p.size.width, std::ceil(40 * 6.5f + 2 * level_padding));
    EXPECT_FLOAT_EQ(level_picture({"Overlay", "40 %", 0.4f}, theme, font).size.width,
                    level_min_width);

    EXPECT_EQ(ops_of<gui::TextLine>(p)[0].color, style::grey);
    const gui::SystemColors black{gui::Color::rgb(0x000000), gui::Color::rgb(0xFFFFFF),
                                  gui::Color::rgb(0x1AEBFF), gui::Color::rgb(0x000000),
                                  gui::Color::rgb(0x000000), gui::Color::rgb(0xFFFFFF),
                                  gui::Color::rgb(0x3FF23F)};
    const gui::Theme forced = gui::forced_colors(theme, black);
    const LevelPicture contrast = level_picture({"Overlay", "40 %", 0.4f}, forced, font);
    EXPECT_EQ(ops_of<gui::FillRect>(contrast)[0].color, forced.background);
    for (const auto& t : ops_of<gui::TextLine>(contrast)) EXPECT_EQ(t.color, forced.text);
    EXPECT_EQ(ops_of<gui::StrokeRect>(contrast)[0].color, forced.text);
}
