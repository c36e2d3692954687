// The flex algorithm and its leaves, on small trees whose every number is easy to follow.
#include <gtest/gtest.h>

#include "gui/layout.h"
#include "support/fixed_width_font.h"

using namespace gui;

namespace {

const FixedWidthFont font;
constexpr float lh16 = 16.0f * 1.3f;  // one line of 16 px text

LayoutNode lay(const Element& e, Size window = {200.0f, 100.0f}) {
    return layout(e, window, font, 16.0f);
}

void expect_rect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << "width";
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << "height";
}

// A leaf of a known size: a fixed-size checkbox.
Element block(float size) {
    return checkbox(false, size);
}

Element button_of(const char* label, std::optional<Length> width = std::nullopt) {
    return button(label, ButtonStyle::Secondary, width);
}

}  // namespace

// One algorithm serves both axes: the same tree laid out as a row and as a column gives
// mirrored rectangles.
TEST(GuiLayout, RowAndColumnMirrorEachOther) {
    auto children = [] {
        return std::vector<Element>{block(10), spring(), block(20), gap(6), spring()};
    };
    const LayoutNode r = lay(row({.padding = Padding(3, 4), .spacing = 2}, children()), {100, 50});
    const LayoutNode c =
        lay(column({.padding = Padding(4, 3), .spacing = 2}, children()), {50, 100});
    // Room along the axis: 100 - 8 padding - 4 * 2 spacing - 10 - 20 - 6 = 48, two springs: 24.
    const float starts[] = {4, 16, 42, 64, 72};
    const float lengths[] = {10, 24, 20, 6, 24};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r.children[i].bounds.x, starts[i], 1e-3);
        EXPECT_NEAR(r.children[i].bounds.width, lengths[i], 1e-3);
        EXPECT_NEAR(c.children[i].bounds.y, starts[i], 1e-3);
        EXPECT_NEAR(c.children[i].bounds.height, lengths[i], 1e-3);
        EXPECT_NEAR(r.children[i].bounds.y, c.children[i].bounds.x, 1e-3);
    }
    // Springs and gaps take no room across the axis.
    EXPECT_EQ(r.children[1].bounds.height, 0.0f);
    EXPECT_EQ(c.children[3].bounds.width, 0.0f);
    // The row fills its width (a spring fills) and shrinks to its tallest child in height.
    expect_rect(r.bounds, {0, 0, 100, 20 + 6});
}

TEST(GuiLayout, FillChildrenShareTheRemainderEqually) {
    const LayoutNode r =
        lay(row({.padding = 10, .spacing = 5},
                {button_of("A", Length::fill()), gap(10), button_of("BBBB", Length::fill())}),
            {360, 100});
    // 340 inside the padding, less two spacings and the gap: 320 shared by two.
    expect_rect(r.children[0].bounds, {10, 10, 160, lh16 + 10});
    expect_rect(r.children[2].bounds, {190, 10, 160, lh16 + 10});
}

TEST(GuiLayout, CrossAxisAlignment) {
    struct Case {
        Align align;
        float x;
    };
    for (const Case c : {Case{Align::Start, 0}, Case{Align::Center, 15}, Case{Align::End, 30}}) {
        const LayoutNode n =
            lay(column({.width = Length::fixed(40), .align_x = c.align}, {block(10)}));
        EXPECT_NEAR(n.children[0].bounds.x, c.x, 1e-3);
    }
    const LayoutNode r = lay(row({.align_y = Align::Center}, {block(10), block(30)}));
    EXPECT_NEAR(r.children[0].bounds.y, 10, 1e-3);
    EXPECT_NEAR(r.children[1].bounds.y, 0, 1e-3);
}

TEST(GuiLayout, ContainerPadsAndAlignsItsChild) {
    const LayoutNode n = lay(container({.width = Length::fill(),
                                        .height = Length::fill(),
                                        .padding = 10,
                                        .align_x = Align::Center,
                                        .align_y = Align::End},
                                       block(20)),
                             {200, 100});
    expect_rect(n.bounds, {0, 0, 200, 100});
    expect_rect(n.children[0].bounds, {90, 70, 20, 20});
    // A container with nothing given shrinks around its padded child.
    expect_rect(lay(container({.padding = 5}, block(20))).bounds, {0, 0, 30, 30});
}

TEST(GuiLayout, FillIsInheritedFromChildren) {
    // The inner column holds a slider (fill width), so it and the outer container fill too.
    const LayoutNode n = lay(container({.padding = 10}, column({}, {slider(0)})), {200, 100});
    expect_rect(n.bounds, {0, 0, 200, 16 + 20});
    expect_rect(n.children[0].children[0].bounds, {10, 10, 180, 16});
}

// A fill child inside a column of its own shrinks to fit: the fill height of a page is what is
// left after its shrinking siblings.
TEST(GuiLayout, FillHeightTakesWhatShrinkingSiblingsLeave) {
    const LayoutNode n =
        lay(column({.height = Length::fill()},
                   {block(10), container({.height = Length::fill()}, block(5)), block(20)}),
            {50, 100});
    expect_rect(n.children[1].bounds, {0, 10, 5, 70});
    expect_rect(n.children[2].bounds, {0, 80, 20, 20});
}

// Content taller than the room keeps its size and runs past the far edge.
TEST(GuiLayout, OverflowIsNotSqueezed) {
    const LayoutNode n =
        lay(column({.height = Length::fill()}, {block(60), block(60)}), {100, 100});
    expect_rect(n.children[1].bounds, {0, 60, 60, 60});
}

TEST(GuiLayout, TextAndButtonSizes) {
    // Text: 8 px a character at 16 px, 1.3 lines tall; a size of its own overrides.
    expect_rect(lay(text("abcd")).bounds, {0, 0, 32, lh16});
    expect_rect(lay(text("abcd", {.size = 20})).bounds, {0, 0, 40, 26});
    // Button: its label inside 5 above and below, 10 left and right.
    expect_rect(lay(button_of("abcd")).bounds, {0, 0, 32 + 20, lh16 + 10});
    // Multi-byte characters count once.
    expect_rect(lay(text("❌ ab")).bounds, {0, 0, 32, lh16});
}

TEST(GuiLayout, WrappedTextBreaksAtSpacesToTheRoom) {
    // 10 characters fit in 80 px.
    const LayoutNode n = lay(
        column({}, {text("one two three four fivesixseveneight nine", {.wrap = true})}), {80, 200});
    const std::vector<std::string> expected = {"one two", "three four", "fivesixseveneight",
                                               "nine"};
    EXPECT_EQ(n.children[0].lines, expected);
    // The widest line sets the width, even when one long word overflows.
    expect_rect(n.children[0].bounds, {0, 0, 17 * 8, 4 * lh16});
}

TEST(GuiLayout, WrapKeepsExplicitLineFeedsAndEmptyText) {
    EXPECT_EQ(wrap_lines("a b\nc", 16, 1000, font), (std::vector<std::string>{"a b", "c"}));
    EXPECT_EQ(wrap_lines("", 16, 1000, font), (std::vector<std::string>{""}));
    EXPECT_EQ(wrap_lines("  spaced   out ", 16, 1000, font),
              (std::vector<std::string>{"spaced out"}));
}
