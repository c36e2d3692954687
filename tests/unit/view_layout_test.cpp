// The main window's rectangles at 360 x 560 with the fixed-width fake font (8 px a character at
// 16 px). Expected values are written as the sums the layout rules give.
#include <gtest/gtest.h>

#include "gui/layout.h"
#include "support/fixed_width_font.h"
#include "ui/style.h"
#include "ui/view.h"

using gui::LayoutNode;
using gui::Rect;

namespace {

const FixedWidthFont font;
constexpr float W = 360.0f;
constexpr float H = 560.0f;

constexpr float lh(float size) {
    return size * 1.3f;
}
constexpr float chars(int n, float size = 16.0f) {
    return static_cast<float>(n) * size / 2.0f;
}
constexpr float button_h = lh(16) + 2 * 5;

// Heights of the parts that never change.
constexpr float header_h = 2 * 15 + (lh(14) + 8 + lh(14));
constexpr float tabs_h = 2 * 10 + button_h;
constexpr float blue_h = 2 * 10 + 2 * 15 + lh(15) + 5 + 5 + 5 + lh(16) + 5 + 16;
constexpr float footer_h = 2 * 10 + button_h;
constexpr float page_y = header_h + tabs_h;

struct Laid {
    gui::Element root;
    LayoutNode layout;
    const LayoutNode& header() const { return layout.children[0]; }
    const LayoutNode& tabs() const { return layout.children[1]; }
    const LayoutNode& page() const { return layout.children[2]; }
    const LayoutNode& blue() const { return layout.children[3]; }
    const LayoutNode& footer() const { return layout.children[4]; }
};

Laid lay(const AppState& s) {
    Laid l{view(s).root, {}};
    l.layout = gui::layout(l.root, {W, H}, font, style::default_text_size);
    return l;
}

AppState state_for(Page page, bool automatic = false) {
    AppState s;
    s.ddc_available = page == Page::Ddc;
    if (page == Page::DdcSearching) s.ddc_available.reset();  // the first look goes on
    s.settings.dim_mode = page == Page::Overlay ? DimMode::Overlay : DimMode::DdcCi;
    s.settings.ddc_warning_acknowledged = page != Page::DdcWarning;
    s.settings.auto_overlay = automatic;
    s.settings.auto_ddc = automatic;
    return s;
}

void expect_rect(const Rect& actual, const Rect& expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << "width";
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << "height";
}

// Header, tab bar and (below the page) blue-light section and footer, for a page of height
// `page_h`.
void expect_frame(const Laid& l, float page_h) {
    expect_rect(l.layout.bounds, {0, 0, W, H}, "root");
    expect_rect(l.header().bounds, {0, 0, W, header_h}, "header");
    expect_rect(l.tabs().bounds, {0, header_h, W, tabs_h}, "tab bar");
    expect_rect(l.page().bounds, {0, page_y, W, page_h}, "page");
    expect_rect(l.blue().bounds, {0, page_y + page_h, W, blue_h}, "blue-light section");
    expect_rect(l.footer().bounds, {0, page_y + page_h + blue_h, W, footer_h}, "footer");
}

}  // namespace

TEST(ViewLayout, HeaderTabBarBlueLightAndFooter) {
    const Laid l = lay(state_for(Page::Overlay));
    // Header: the checkbox column on the left, "❌ Quit App" (10 characters) on the right, both
    // centred in the header's height.
    const LayoutNode& checks = l.header().children[0];
    expect_rect(checks.bounds, {15, 15, 16 + 8 + chars(18, 14), lh(14) + 8 + lh(14)}, "checkboxes");
    expect_rect(checks.children[0].children[0].bounds, {15, 15 + (lh(14) - 16) / 2, 16, 16},
                "Minimize to Tray box");
    expect_rect(checks.children[0].children[1].bounds, {15 + 16 + 8, 15, chars(16, 14), lh(14)},
                "Minimize to Tray text");
    expect_rect(checks.children[2].children[0].bounds,
                {15, 15 + lh(14) + 8 + (lh(14) - 16) / 2, 16, 16}, "Start with Windows box");
    const float quit_w = chars(10) + 20;
    expect_rect(l.header().children[2].bounds,
                {W - 15 - quit_w, 15 + (header_h - 30 - button_h) / 2, quit_w, button_h},
                "Quit App");

    // Tab bar: two equal buttons sharing 340 less two spacings of 5 and the gap of 10.
    const float tab_w = (W - 2 * 10 - 2 * 5 - 10) / 2;
    expect_rect(l.tabs().children[0].bounds, {10, header_h + 10, tab_w, button_h}, "Overlay tab");
    expect_rect(l.tabs().children[2].bounds,
                {10 + tab_w + 5 + 10 + 5, header_h + 10, tab_w, button_h}, "DDC/CI tab");
    EXPECT_EQ(l.tabs().children[2].bounds.right(), W - 10);

    // Blue-light section: a rounded box inset by 10, its checkbox row, label and slider.
    const float blue_y = l.blue().bounds.y;
    const LayoutNode& box = l.blue().children[0];
    expect_rect(box.bounds, {10, blue_y + 10, W - 20, blue_h - 20}, "blue-light box");
    const LayoutNode& col = box.children[0];
    expect_rect(col.children[0].children[0].bounds, {25, blue_y + 25 + (lh(15) - 18) / 2, 18, 18},
                "blue-light checkbox");
    expect_rect(col.children[3].bounds,
                {25, blue_y + 25 + lh(15) + 5 + 5 + 5 + lh(16) + 5, W - 50, 16}, "warmth slider");

    // Footer: "Shortcuts" at the left end, "Donate" at the right end.
    const float shortcuts_w = chars(9) + 20;
    expect_rect(l.footer().children[0].bounds,
                {10, l.footer().bounds.y + 10, shortcuts_w, button_h}, "Shortcuts");
    const float donate_w = chars(6) + 20;
    expect_rect(l.footer().children[2].bounds,
                {W - 10 - donate_w, l.footer().bounds.y + 10, donate_w, button_h}, "Donate");
}

TEST(ViewLayout, OverlayPagesFollowedDirectlyByTheRest) {
    const float row_h = button_h;
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "auto" : "manual");
        const float panel_inner = automatic
                                      ? lh(16) + 5 + 10 + 5 + lh(16) + 5 + 16 + 5 + lh(16) + 5 + 16
                                      : lh(16) + 5 + 10 + 5 + lh(16) + 5 + 16;
        const float panel_h = 2 * 15 + panel_inner;
        const Laid l = lay(state_for(Page::Overlay, automatic));
        expect_frame(l, 2 * 20 + row_h + 15 + panel_h);
        const LayoutNode& pair = l.page().children[0];
        expect_rect(pair.children[0].bounds, {20, page_y + 20, 155, row_h}, "Manual");
        expect_rect(pair.children[2].bounds, {185, page_y + 20, 155, row_h}, "Auto");
        expect_rect(l.page().children[2].bounds, {20, page_y + 20 + row_h + 15, W - 40, panel_h},
                    "panel");
        // The last slider spans the panel inside its padding.
        const LayoutNode& slider = l.page().children[2].children[0].children.back();
        expect_rect(slider.bounds,
                    {35, page_y + 20 + row_h + 15 + 15 + panel_inner - 16, W - 70, 16},
                    "last slider");
    }
}

// The warning page fills the height the others leave, so the blue-light section and the
// footer sit at the window's bottom edge; its content is centred both ways.
TEST(ViewLayout, WarningPagePushesTheRestToTheBottom) {
    const Laid l = lay(state_for(Page::DdcWarning));
    const float page_h = H - header_h - tabs_h - blue_h - footer_h;
    expect_frame(l, page_h);
    EXPECT_NEAR(l.footer().bounds.bottom(), H, 1e-3);

    const LayoutNode& col = l.page().children[0];
    // 40 characters fit in 320 px: the paragraph wraps to four lines, the longest 39 long.
    const std::vector<std::string> lines = {
        "This mode writes directly to your", "monitor's internal memory (EEPROM). Use",
        "this mode sparingly to preserve your", "monitor's memory lifespan."};
    EXPECT_EQ(col.children[2].lines, lines);
    const float col_w = 2 * 20 + chars(39);
    const float col_h = 2 * 20 + lh(20) + 15 + 4 * lh(16) + 25 + button_h;
    expect_rect(col.bounds, {(W - col_w) / 2, page_y + (page_h - col_h) / 2, col_w, col_h},
                "column");
    // The title (20 code points at 20 px) and the button row are centred in the column.
    expect_rect(col.children[0].bounds,
                {(W - chars(20, 20)) / 2, col.bounds.y + 20, chars(20, 20), lh(20)}, "title");
    const float row_w = chars(15) + 20 + 10 + chars(12) + 20;
    EXPECT_NEAR(col.children[4].bounds.x, (W - row_w) / 2, 1e-3);
}

TEST(ViewLayout, NotDetectedPage) {
    const Laid l = lay(state_for(Page::DdcNotDetected));
    const float hint_h = lh(12) + 5 + button_h;
    const float page_h = 2 * 20 + 30 + lh(20) + 10 + 2 * lh(16) + 25 + button_h + 30 + hint_h;
    expect_frame(l, page_h);
    const LayoutNode& page = l.page();
    EXPECT_EQ(page.children[3].lines,
              (std::vector<std::string>{"The monitor cable might be disconnected",
                                        "or encountering an error."}));
    const float switch_w = chars(17) + 20;
    expect_rect(
        page.children[5].bounds,
        {(W - switch_w) / 2, page_y + 20 + 30 + lh(20) + 10 + 2 * lh(16) + 25, switch_w, button_h},
        "Switch to Overlay");
    const float rescan_w = chars(12) + 20;
    const LayoutNode& hint = page.children[7];
    expect_rect(hint.bounds, {20, page_y + page_h - 20 - hint_h, W - 40, hint_h}, "hint container");
    expect_rect(hint.children[0].children[2].bounds,
                {(W - rescan_w) / 2, hint.bounds.bottom() - button_h, rescan_w, button_h},
                "Rescan DDC");
}

TEST(ViewLayout, DdcPages) {
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "auto" : "manual");
        const Laid l = lay(state_for(Page::Ddc, automatic));
        // Both variants show two labelled sliders.
        const float panel_h = 2 * 15 + lh(16) + 5 + 10 + 5 + lh(16) + 5 + 16 + 5 + lh(16) + 5 + 16;
        const float hint_h = 2 * 5 + lh(12) + 5 + button_h;
        // The switch that continues below the minimum, then a gap.
        const float switch_h = std::max(16.0f, lh(14)) + 10;
        const float page_h = 2 * 20 + button_h + 15 + switch_h + panel_h + 10 + hint_h;
        expect_frame(l, page_h);
        // This page is taller than the window leaves it: the footer starts below the bottom
        // edge, and the window scrolls to show it (see ViewScroll).
        EXPECT_GT(l.footer().bounds.y, H);
        expect_rect(l.page().children[6].bounds,
                    {20, page_y + page_h - 20 - hint_h, W - 40, hint_h}, "hint container");
    }
}

// While the settings cannot be saved, a note sits under the tabs, its reason wrapped within the
// window; with it, the manual Overlay page still fits the window (the automatic one, taller,
// scrolls as the DDC/CI pages do).
TEST(ViewLayout, TheNoteThatSettingsCannotBeSavedWrapsWithinTheWindow) {
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "auto" : "manual");
        AppState s = state_for(Page::Overlay, automatic);
        s.settings_problem = "another program is using tenebryx_config.txt";
        const Laid l = lay(s);
        ASSERT_EQ(l.layout.children.size(), 6u);
        const LayoutNode& note = l.layout.children[2].children[0];
        expect_rect(note.bounds, {20, page_y, W - 40, note.bounds.height}, "note");
        const LayoutNode& text = note.children[0];
        EXPECT_GT(text.lines.size(), 1u);
        EXPECT_LE(text.bounds.x + text.bounds.width, W - 30);
        EXPECT_EQ(l.layout.children[3].bounds.y, note.bounds.y + note.bounds.height);
        const LayoutNode& footer = l.layout.children[5];
        if (!automatic) {
            EXPECT_LE(footer.bounds.y + footer.bounds.height, H);
        }
    }
}
