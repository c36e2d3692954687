// Toolkit rules that the main window does not reach on its own: tooltip placement at every
// edge, slider geometry, what survives a rebuild, and the scrolling of content taller than
// the window.
#include <gtest/gtest.h>

#include <limits>

#include "gui/handlers.h"
#include "gui/input.h"
#include "gui/paint.h"
#include "gui/simulator.h"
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
    Handlers<float> on;
    const Element s = on.slider(50, [](float v) { return v; });
    LayoutNode node;
    node.bounds = {0, 0, 114, 16};
    const std::vector<Control> controls = {{&s, &node}};
    Interaction in;
    (void)handle_event(in, PointerPressed{{57, 8}}, controls);
    EXPECT_EQ(in.dragging, 0);
    (void)handle_event(in, PointerLeft{}, controls);
    ASSERT_TRUE(in.pointer.has_value());
    const Reaction outside = handle_event(in, PointerMoved{{-40, 8}}, controls);
    ASSERT_EQ(outside.activations.size(), 1u);
    EXPECT_EQ(on.message(outside.activations[0]), 0.0f);
    (void)handle_event(in, PointerReleased{{-40, 8}}, controls);
    (void)handle_event(in, PointerLeft{}, controls);
    EXPECT_FALSE(in.pointer.has_value());
}

TEST(GuiInput, CancelledPressNeitherClicksNorKeepsDragging) {
    Handlers<std::string> on;
    const Element b = on.button("b", ButtonStyle::Primary, "clicked");
    const Element s = on.slider(50, [](float v) { return std::to_string(v); });
    LayoutNode nb, ns;
    nb.bounds = {0, 0, 50, 20};
    ns.bounds = {0, 30, 114, 16};
    const std::vector<Control> controls = {{&b, &nb}, {&s, &ns}};
    Interaction in;
    std::vector<Activation> acted;
    auto send = [&](const Event& e) {
        const Reaction r = handle_event(in, e, controls);
        acted.insert(acted.end(), r.activations.begin(), r.activations.end());
    };
    send(PointerPressed{{10, 10}});
    send(PointerCancelled{});
    send(PointerReleased{{10, 10}});
    EXPECT_TRUE(acted.empty());  // no click
    send(PointerPressed{{57, 38}});
    send(PointerCancelled{});
    send(PointerMoved{{100, 38}});  // no button held any more
    send(PointerReleased{{100, 38}});
    EXPECT_TRUE(acted.empty());  // the press on the handle itself changed nothing either
}

// Under load the system may hand over the release without the moves before it, or with the
// last of them short of it: the slider ends where the pointer was let go.
TEST(GuiInput, SliderEndsWhereThePointerIsReleased) {
    struct Case {
        std::vector<float> moves;
        float release;
        std::vector<float> expected;
        const char* why;
    };
    const Case cases[] = {
        {{45, 43}, 40, {45, 43, 40}, "released away from the last move"},
        {{45, 40}, 40, {45, 40}, "released where the last move was: nothing more"},
        {{}, 60, {60}, "no move arrived before the release"},
        {{45}, 50, {45, 50}, "released back where the drag began"},
    };
    const Rect bounds{0, 0, 114, 16};  // a slider fills the window's width; v is at x = 7 + v
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        float level = 50;
        Simulator<float> sim(
            [&level] {
                Handlers<float> on;
                Element s = on.slider(level, [](float v) { return v; });
                return View<float>{column({}, {std::move(s)}), std::move(on)};
            },
            [&level](float v) { level = v; }, {bounds.width, 100}, font, 16);
        ASSERT_EQ(sim.controls().at(0).node->bounds, bounds);
        const float y = bounds.center().y;
        sim.send(PointerPressed{{slider_handle_x(bounds, 50), y}});
        for (float v : c.moves) sim.send(PointerMoved{{slider_handle_x(bounds, v), y}});
        sim.send(PointerReleased{{slider_handle_x(bounds, c.release), y}});
        EXPECT_EQ(sim.messages(), c.expected);
        EXPECT_EQ(level, c.release);
        EXPECT_EQ(sim.interaction().dragging, -1);
    }
}

TEST(GuiInput, NoControlsNoFocus) {
    Interaction in;
    const Reaction r = handle_event(in, KeyPressed{Key::Tab}, {});
    EXPECT_EQ(in.focused, -1);
    EXPECT_TRUE(r.activations.empty());
}

namespace {

// A window 100 x 100 over a column of three buttons 20 tall, 100 apart: A at 0, B at 120 and
// C at 240 (with a 40 x 20 rounded tooltip), so the content is 260 tall and scrolls by up to
// 160. Without C (`short_content`) it is 140 tall and scrolls by up to 40.
struct TallContent {
    bool short_content = false;
    Theme theme;
    Simulator<std::string> sim;  // each button's message is its label

    static Element fixed_button(Handlers<std::string>& on, const std::string& label) {
        Element b = on.button(label, ButtonStyle::Secondary, label);
        b.box.height = Length::fixed(20);
        return b;
    }

    explicit TallContent(Size window = {100, 100})
        : theme(make_theme()),
          sim(
              [this] {
                  Handlers<std::string> on;
                  std::vector<Element> children;
                  children.push_back(fixed_button(on, "A"));
                  children.push_back(gap(100));
                  children.push_back(fixed_button(on, "B"));
                  if (!short_content) {
                      children.push_back(gap(100));
                      Element tip = container({.width = Length::fixed(40),
                                               .height = Length::fixed(20),
                                               .style = BoxStyle::Rounded},
                                              gap(0));
                      children.push_back(with_tooltip(fixed_button(on, "C"), std::move(tip)));
                  }
                  return View<std::string>{column({}, std::move(children)), std::move(on)};
              },
              nullptr, window, font, 16) {}

    const std::vector<std::string>& clicked() const { return sim.messages(); }

    static Theme make_theme() {
        Theme t;
        t.secondary = {Color::rgb(0x101010), Color::rgb(0x202020), Color::rgb(0xFFFFFF)};
        t.weak = Color::rgb(0x303030);
        t.scroll_indicator = Color::rgb(0x404040);
        return t;
    }

    float scroll() const { return sim.interaction().scroll; }
    void wheel(float lines) { sim.send(WheelScrolled{lines}); }

    // The fills of one colour in the frame.
    std::vector<Rect> fills(Color color) const {
        std::vector<Rect> out;
        for (const DrawOp& op : sim.frame(theme)) {
            const auto* f = std::get_if<FillRect>(&op);
            if (f && f->color == color) out.push_back(f->rect);
        }
        return out;
    }
};

}  // namespace

TEST(GuiScroll, WheelMovesTallContentAndStopsAtBothEnds) {
    TallContent t;
    EXPECT_EQ(t.sim.interaction().viewport, (Viewport{100, 260}));
    struct Step {
        float lines;
        float offset;
        const char* why;
    };
    const Step steps[] = {
        {-1, 20, "one line down"},
        {-2, 60, "two more"},
        {-10, 160, "past the end: stops where the last content meets the bottom edge"},
        {-1, 160, "at the end already"},
        {0.5f, 150, "half a line up (a fine-grained wheel)"},
        {100, 0, "past the top"},
        {std::numeric_limits<float>::quiet_NaN(), 0, "a broken wheel value moves nothing"},
        {-std::numeric_limits<float>::infinity(), 0, "nor an infinite one"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        t.wheel(s.lines);
        EXPECT_EQ(t.scroll(), s.offset);
    }
}

// After scrolling, the pointer hits, hovers and presses what the window shows at that point,
// and everything is drawn moved up by the offset.
TEST(GuiScroll, PointerAndPaintFollowTheOffset) {
    TallContent t;
    t.wheel(-5);  // offset 100: B shows at 20..40 in the window, C at 140 is below it
    ASSERT_EQ(t.scroll(), 100);
    EXPECT_EQ(t.sim.on_screen("B"), (Rect{0, 20, 8 + 20, 20}));
    t.sim.send(PointerMoved{{5, 30}});
    EXPECT_EQ(hovered_control(t.sim.interaction(), t.sim.controls()), t.sim.find("B"));
    EXPECT_EQ(t.fills(t.theme.secondary.hover), (std::vector<Rect>{{0, 20, 28, 20}}));
    t.sim.send(PointerPressed{{5, 30}});
    t.sim.send(PointerReleased{{5, 30}});
    EXPECT_EQ(t.clicked(), (std::vector<std::string>{"B"}));
    EXPECT_THROW(t.sim.click("C"), std::runtime_error);  // below the window's bottom edge

    // The wheel under a resting pointer moves the content beneath it: the hover follows.
    t.wheel(-1);  // offset 120: the pointer at window y 30 is now over the gap below B
    EXPECT_EQ(hovered_control(t.sim.interaction(), t.sim.controls()), -1);
    EXPECT_TRUE(t.fills(t.theme.secondary.hover).empty());
}

TEST(GuiScroll, TooltipIsPlacedWhereTheControlShows) {
    TallContent t;
    t.wheel(-100);  // to the end: C shows at 80..100
    t.sim.hover("C");
    // Centred above C (28 wide at x 0, pushed right to stay inside), directly above it.
    EXPECT_EQ(t.fills(t.theme.weak), (std::vector<Rect>{{0, 60, 40, 20}}));
}

TEST(GuiScroll, KeyboardFocusScrollsTheControlIntoView) {
    TallContent t;
    struct Step {
        bool back;
        const char* focus;
        float offset;
        const char* why;
    };
    const Step steps[] = {
        {false, "A", 0, "already in view"},
        {false, "B", 140 + reveal_margin - 100, "its bottom edge and ring just inside"},
        {false, "C", 160, "as far as the content goes"},
        {true, "B", 120 - reveal_margin, "back up: its top edge and ring just inside"},
        {true, "A", 0, "the top, clamped"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        t.sim.send(KeyPressed{Key::Tab, s.back});
        EXPECT_EQ(t.sim.interaction().focused, t.sim.find(s.focus));
        EXPECT_FLOAT_EQ(t.scroll(), s.offset);
    }
    // The wheel takes the focused control away; a key that acts on it brings it back first.
    t.wheel(-100);
    t.sim.send(KeyPressed{Key::Enter});
    EXPECT_EQ(t.scroll(), 0);
    EXPECT_EQ(t.clicked(), (std::vector<std::string>{"A"}));
    // A click gives focus without scrolling: the content must not jump under the pointer.
    t.wheel(-6);  // offset 120: B shows at 0..20, against the top edge
    t.sim.click("B");
    EXPECT_EQ(t.scroll(), 120);
}

TEST(GuiScroll, IndicatorShowsTheVisiblePartOnlyWhileContentOverflows) {
    TallContent t;
    const float track = 100 - 2 * scroll_indicator_inset;
    const float length = track * 100 / 260;
    EXPECT_EQ(t.fills(t.theme.scroll_indicator), (std::vector<Rect>{{94, 2, 4, length}}));
    t.wheel(-100);
    const std::vector<Rect> at_end = t.fills(t.theme.scroll_indicator);
    ASSERT_EQ(at_end.size(), 1u);
    EXPECT_FLOAT_EQ(at_end[0].bottom(), 100 - scroll_indicator_inset);

    // A very long content keeps the bar long enough to see.
    Interaction in;
    in.viewport = {100, 100000};
    EXPECT_EQ(scroll_indicator(in, {100, 100})->height, scroll_indicator_min_length);

    // Content that fits: no bar, and the wheel changes nothing at all.
    TallContent fits({100, 300});
    EXPECT_TRUE(fits.fills(fits.theme.scroll_indicator).empty());
    const DrawList before = fits.sim.frame(fits.theme);
    Interaction copy = fits.sim.interaction();
    EXPECT_FALSE(handle_event(copy, WheelScrolled{-3}, fits.sim.controls()).redraw);
    fits.wheel(-3);
    EXPECT_EQ(fits.scroll(), 0);
    EXPECT_EQ(fits.sim.frame(fits.theme), before);
}

// Content that becomes shorter keeps its offset within the new range: what was at the bottom
// edge stays there; content that fits goes back to the top.
TEST(GuiScroll, RebuildKeepsTheOffsetInRange) {
    TallContent t;
    t.wheel(-100);
    t.short_content = true;
    t.sim.rebuild();
    EXPECT_EQ(t.scroll(), 40);
    EXPECT_EQ(t.sim.on_screen("B").bottom(), 100);
    t.short_content = false;
    t.sim.rebuild();
    EXPECT_EQ(t.scroll(), 40);  // longer again: nothing jumps
    TallContent wide({100, 300});
    Interaction in = wide.sim.interaction();
    in.scroll = 75;
    fit_scroll(in, {300, 260});
    EXPECT_EQ(in.scroll, 0);
}

TEST(GuiScroll, ContentHeightIsTheLowestRectangle) {
    LayoutNode root;
    root.bounds = {0, 0, 100, 100};
    root.children.resize(2);
    root.children[0].bounds = {0, 90, 10, 30};  // past the root's own edge
    root.children[1].bounds = {0, 10, 10, 10};
    root.children[1].children.resize(1);
    root.children[1].children[0].bounds = {0, 150, 5, 5};
    EXPECT_EQ(content_height(root), 155);
    LayoutNode small;
    small.bounds = {0, 0, 100, 50};
    EXPECT_EQ(content_height(small), 50);
}
