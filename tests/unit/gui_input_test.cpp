// Toolkit rules that the main window does not reach on its own: tooltip placement at every
// edge, slider geometry, and what survives a rebuild.
#include <gtest/gtest.h>

#include "gui/input.h"
#include "gui/paint.h"
#include "support/fixed_width_font.h"

using namespace gui;

namespace {

const FixedWidthFont font;

// A 40 x 20 tooltip.
Element tip() {
    return container({.width = Length::fixed(40), .height = Length::fixed(20)}, gap(0));
}

}  // namespace

TEST(GuiTooltip, CentredAboveAndKeptInsideTheWindow) {
    const Size window{200, 100};
    struct Case {
        Rect target;
        Rect expected;
        const char* why;
    };
    const Case cases[] = {
        {{80, 50, 40, 10}, {80, 30, 40, 20}, "room everywhere: centred, directly above"},
        {{0, 50, 10, 10}, {0, 30, 40, 20}, "at the left edge: pushed right"},
        {{190, 50, 10, 10}, {160, 30, 40, 20}, "at the right edge: pushed left"},
        {{80, 5, 40, 10}, {80, 0, 40, 20}, "no room above: stays inside the top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(layout_tooltip(tip(), c.target, window, font, 16).bounds, c.expected);
    }
}

TEST(GuiSlider, PointerAndHandleShareOneScale) {
    const Rect b{10, 0, 114, 16};  // travel of 100 between the two handle radii
    EXPECT_EQ(slider_value_at(b, 0), 0.0f);
    EXPECT_EQ(slider_value_at(b, 17), 0.0f);
    EXPECT_EQ(slider_value_at(b, 17 + 29.6f), 30.0f);  // rounds to the nearest step
    EXPECT_EQ(slider_value_at(b, 500), 100.0f);
    for (float v : {0.0f, 1.0f, 30.0f, 99.0f, 100.0f})
        EXPECT_EQ(slider_value_at(b, slider_handle_x(b, v)), v);
    // The handle is clamped to the ends.
    EXPECT_EQ(slider_handle_x(b, 120), 117.0f);
    EXPECT_EQ(slider_handle_x(b, -3), 17.0f);
    // A slider narrower than its handle still answers.
    EXPECT_EQ(slider_value_at({0, 0, 10, 16}, 5), 0.0f);
}

TEST(GuiInput, RebuildForgetsControlsThatAreGone) {
    Interaction in;
    in.pressed = 4;
    in.dragging = 5;
    in.focused = 6;
    in.focus_visible = true;
    settle(in, 7);
    EXPECT_EQ(in, (Interaction{std::nullopt, 4, 5, 6, true}));
    settle(in, 5);
    EXPECT_EQ(in, (Interaction{std::nullopt, 4, -1, -1, false}));
}

TEST(GuiInput, DragKeepsGoingWhenThePointerLeavesTheWindow) {
    float last = -1;
    const Element s = slider_with(50, [&last](float v) {
        last = v;
        return std::any(v);
    });
    LayoutNode node;
    node.bounds = {0, 0, 114, 16};
    const std::vector<Control> controls = {{&s, &node}};
    Interaction in;
    (void)handle_event(in, PointerPressed{{57, 8}}, controls);
    EXPECT_EQ(in.dragging, 0);
    (void)handle_event(in, PointerLeft{}, controls);
    ASSERT_TRUE(in.pointer.has_value());
    (void)handle_event(in, PointerMoved{{-40, 8}}, controls);
    EXPECT_EQ(last, 0.0f);
    (void)handle_event(in, PointerReleased{{-40, 8}}, controls);
    (void)handle_event(in, PointerLeft{}, controls);
    EXPECT_FALSE(in.pointer.has_value());
}

TEST(GuiInput, CancelledPressNeitherClicksNorKeepsDragging) {
    int clicks = 0;
    float last = -1;
    const Element b = button_with("b", ButtonStyle::Primary, [&clicks](float) {
        ++clicks;
        return std::any(0);
    });
    const Element s = slider_with(50, [&last](float v) {
        last = v;
        return std::any(v);
    });
    LayoutNode nb, ns;
    nb.bounds = {0, 0, 50, 20};
    ns.bounds = {0, 30, 114, 16};
    const std::vector<Control> controls = {{&b, &nb}, {&s, &ns}};
    Interaction in;
    (void)handle_event(in, PointerPressed{{10, 10}}, controls);
    (void)handle_event(in, PointerCancelled{}, controls);
    (void)handle_event(in, PointerReleased{{10, 10}}, controls);
    EXPECT_EQ(clicks, 0);
    (void)handle_event(in, PointerPressed{{57, 38}}, controls);
    (void)handle_event(in, PointerCancelled{}, controls);
    last = -1;
    (void)handle_event(in, PointerMoved{{100, 38}}, controls);  // no button held any more
    EXPECT_EQ(last, -1.0f);
}

TEST(GuiInput, NoControlsNoFocus) {
    Interaction in;
    const Reaction r = handle_event(in, KeyPressed{Key::Tab}, {});
    EXPECT_EQ(in.focused, -1);
    EXPECT_TRUE(r.messages.empty());
}
