// High contrast and larger text: the user's colours replace every colour of the theme, and a
// larger text size grows the window like a higher DPI, up to what the screen holds.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "gui/paint.h"
#include "gui/system_look.h"
#include "support/fixed_width_font.h"
#include "ui/style.h"
#include "ui/view.h"

using namespace gui;

namespace {

const FixedWidthFont font;

// Seven distinct colours, so that every role shows which one it took.
constexpr SystemColors user_colors{Color::rgb(0x000001), Color::rgb(0x000002), Color::rgb(0x000003),
                                   Color::rgb(0x000004), Color::rgb(0x000005), Color::rgb(0x000006),
                                   Color::rgb(0x000007)};

auto key(Color c) {
    return std::tuple(c.r, c.g, c.b, c.a);
}

auto system_keys() {
    return std::set{key(user_colors.window),      key(user_colors.window_text),
                    key(user_colors.highlight),   key(user_colors.highlight_text),
                    key(user_colors.button_face), key(user_colors.button_text),
                    key(user_colors.gray_text)};
}

}  // namespace

TEST(HighContrast, EveryColourRoleIsASystemColour) {
    const Theme t = forced_colors(style::dark_theme(), user_colors);
    const auto allowed = system_keys();
    const std::pair<const char*, Color> roles[] = {
        {"background", t.background},
        {"text", t.text},
        {"primary.base", t.primary.base},
        {"primary.hover", t.primary.hover},
        {"primary.text", t.primary.text},
        {"primary.border", t.primary.border},
        {"primary.hover_border", t.primary.hover_border},
        {"secondary.base", t.secondary.base},
        {"secondary.hover", t.secondary.hover},
        {"secondary.text", t.secondary.text},
        {"secondary.border", t.secondary.border},
        {"secondary.hover_border", t.secondary.hover_border},
        {"weak", t.weak},
        {"on_weak", t.on_weak},
        {"box_border", t.box_border},
        {"control", t.control},
        {"control_border", t.control_border},
        {"rail", t.rail},
        {"accent", t.accent},
        {"accent_hover", t.accent_hover},
        {"on_accent", t.on_accent},
        {"focus_ring", t.focus_ring},
        {"scroll_indicator", t.scroll_indicator},
    };
    for (const auto& [name, color] : roles) {
        EXPECT_TRUE(allowed.contains(key(color))) << name;
    }
    // Text sits on the colour it is paired with, as the system pairs them.
    EXPECT_EQ(t.background, user_colors.window);
    EXPECT_EQ(t.text, user_colors.window_text);
    EXPECT_EQ(t.primary.base, user_colors.highlight);
    EXPECT_EQ(t.primary.text, user_colors.highlight_text);
    EXPECT_EQ(t.secondary.base, user_colors.button_face);
    EXPECT_EQ(t.secondary.text, user_colors.button_text);
    EXPECT_EQ(t.on_accent, user_colors.highlight_text);
    // A hover and the focus ring must show without a shade to rely on.
    EXPECT_NE(t.secondary.hover_border, t.secondary.border);
    EXPECT_NE(t.primary.hover_border, t.primary.border);
    EXPECT_NE(t.focus_ring, t.background);
    // Sizes are the application's.
    EXPECT_EQ(t.default_text_size, style::dark_theme().default_text_size);
}

// Painted in high contrast, the window uses nothing but the system's colours: the fixed text
// colours of the view (orange, amber, grey, white) give way too.
TEST(HighContrast, AFrameOfEveryPageUsesOnlySystemColours) {
    const Theme theme = forced_colors(style::dark_theme(), user_colors);
    const auto allowed = system_keys();
    for (const Page page : {Page::Overlay, Page::DdcWarning, Page::DdcNotDetected, Page::Ddc}) {
        SCOPED_TRACE(static_cast<int>(page));
        AppState s;
        s.ddc_available = page == Page::Ddc;
        s.settings.dim_mode = page == Page::Overlay ? DimMode::Overlay : DimMode::DdcCi;
        s.settings.ddc_warning_acknowledged = page != Page::DdcWarning;
        s.settings.blue_light_enabled = true;
        const Element root = view(s).root;
        const Size window{360, 560};
        const LayoutNode layout = gui::layout(root, window, font, theme.default_text_size);
        Interaction in;
        const auto controls = collect_controls(root, layout);
        in.pointer = controls.back().node->bounds.center();  // "Donate": its tooltip shows
        in.focused = 0;
        in.focus_visible = true;
        fit_scroll(in, {window.height, content_height(layout)});
        const DrawList frame = paint(root, layout, in, theme, window, font);
        bool tooltip_text = false;
        for (const DrawOp& op : frame) {
            const Color c = std::visit([](const auto& o) { return o.color; }, op);
            EXPECT_TRUE(allowed.contains(key(c))) << op.index();
            if (const auto* t = std::get_if<TextLine>(&op)) {
                tooltip_text = tooltip_text || t->text == "Support me through Ko-fi";
            }
        }
        EXPECT_TRUE(tooltip_text);
    }
}

TEST(HighContrast, BoxesAndButtonsGetAnEdgeOnlyThere) {
    const Element root = column({}, {container({.padding = 4, .style = BoxStyle::Rounded},
                                               button("A", ButtonStyle::Secondary))});
    const LayoutNode layout = gui::layout(root, {100, 100}, font, 16);
    auto strokes = [&](const Theme& theme) {
        int n = 0;
        for (const DrawOp& op : paint(root, layout, {}, theme, {100, 100}, font)) {
            n += std::holds_alternative<StrokeRect>(op) ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(strokes(style::dark_theme()), 0);
    EXPECT_EQ(strokes(forced_colors(style::dark_theme(), user_colors)), 2);  // the box, the button
}

TEST(TextScale, FromTheSystemPercentage) {
    struct Case {
        std::optional<std::uint32_t> percent;
        float scale;
    };
    for (const Case c : {Case{std::nullopt, 1.0f}, Case{100, 1.0f}, Case{150, 1.5f},
                         Case{225, 2.25f}, Case{0, 1.0f}, Case{99, 1.0f}, Case{400, 2.25f}}) {
        EXPECT_FLOAT_EQ(text_scale_from_percent(c.percent), c.scale)
            << (c.percent ? static_cast<int>(*c.percent) : -1);
    }
}

TEST(TextScale, WindowGrowsLikeDpiUpToTheScreen) {
    struct Case {
        const char* what;
        float scale;
        Size room;
        Size client;
    };
    const Size logical{360, 560};
    for (const Case c : {
             Case{"fits", 1.5f, {1900, 1000}, {540, 840}},
             Case{"too tall: as tall as the room", 2.25f, {1900, 1000}, {810, 1000}},
             Case{"fractional room", 2.0f, {1900, 999.5f}, {720, 999}},
             Case{"rounds to whole pixels", 1.25f, {1900, 1000}, {450, 700}},
             Case{"no room known", 2.0f, {0, 0}, {720, 1120}},
         }) {
        SCOPED_TRACE(c.what);
        const Size got = client_size(logical, c.scale, c.room);
        EXPECT_EQ(got, c.client);
    }
    // What the window shows of the content, in logical pixels: all of its width, and of its
    // height what the capped client area holds (the rest scrolls).
    const Size v = view_size({810, 1000}, 2.25f);
    EXPECT_FLOAT_EQ(v.width, 360);
    EXPECT_NEAR(v.height, 1000 / 2.25f, 1e-3);
}

// At 150 % text on a 1.5 DPI screen of 1080 rows the window cannot grow by 2.25 in height:
// the Overlay page, which fits at 100 %, then scrolls, and every control can be brought into
// view.
TEST(TextScale, MainWindowScrollsWhereItNoLongerFits) {
    const float scale = 1.5f * 1.5f;
    const Size client = client_size({360, 560}, scale, {1920, 1080 - 40 - 31});
    const Size shown = view_size(client, scale);
    EXPECT_FLOAT_EQ(shown.width, 360);
    EXPECT_LT(shown.height, 560);

    AppState s;
    s.ddc_available = false;
    const Element root = view(s).root;
    const LayoutNode layout = gui::layout(root, shown, font, style::default_text_size);
    Interaction in;
    fit_scroll(in, {shown.height, content_height(layout)});
    EXPECT_GT(in.viewport.max_scroll(), 0);
    // Tab to the last control: it is scrolled fully into view.
    const auto controls = collect_controls(root, layout);
    (void)handle_event(in, KeyPressed{Key::Tab, true}, controls);
    const Rect last = controls.back().node->bounds;
    EXPECT_GE(last.y - in.scroll, 0);
    EXPECT_LE(last.bottom() - in.scroll, shown.height);
}
