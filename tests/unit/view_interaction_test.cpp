// The main window driven headlessly: controls found by their label, acted on through the
// toolkit's input path, their messages applied by `update`.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string_view>
#include <thread>
#include <typeinfo>

#include "gui/accessibility.h"
#include "gui/simulator.h"
#include "support/fixed_width_font.h"
#include "ui/main_window.h"
#include "ui/style.h"
#include "ui/view.h"

using gui::Key;
using gui::KeyPressed;

namespace {

const FixedWidthFont font;

// A message by its type's name, with its value: "OverlayOpacityChanged(30)".
std::string describe(const Message& m) {
    std::ostringstream out;
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            int status = 0;
            char* name = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
            std::string_view type = status == 0 && name ? name : typeid(T).name();
            if (type.starts_with("msg::")) type.remove_prefix(5);
            out << type;
            std::free(name);
            if constexpr (std::is_same_v<T, msg::DimModeSelected>) {
                out << (v.mode == DimMode::Overlay ? "(Overlay)" : "(DdcCi)");
            } else if constexpr (requires { v.value; }) {
                out << "(" << v.value << ")";
            }
        },
        m);
    return out.str();
}

struct Window {
    AppState state;
    gui::Simulator<Message> sim;

    explicit Window(AppState initial)
        : state(std::move(initial)),
          sim([this] { return view(state); }, [this](const Message& m) { (void)update(state, m); },
              {360, 560}, font, style::default_text_size) {}

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : sim.messages()) out.push_back(describe(m));
        return out;
    }
    const gui::Element& control(std::string_view label) const {
        return *sim.control(label).element;
    }
};

AppState state_on(Page page, bool automatic = false) {
    AppState s;
    s.ddc_available = page == Page::Ddc;
    if (page == Page::DdcSearching) s.ddc_available.reset();  // the first look goes on
    s.settings.dim_mode = page == Page::Overlay ? DimMode::Overlay : DimMode::DdcCi;
    s.settings.ddc_warning_acknowledged = page != Page::DdcWarning;
    s.settings.auto_overlay = automatic;
    s.settings.auto_ddc = automatic;
    return s;
}

}  // namespace

TEST(ViewInteraction, EveryControlEmitsItsMessage) {
    struct Case {
        Page page;
        bool automatic;
        const char* label;
        enum { Click, Slide } action;
        std::string expected;
    };
    const Case cases[] = {
        {Page::Overlay, false, "Minimize to Tray", Case::Click, "MinimizeToTrayToggled(1)"},
        {Page::Overlay, false, "Start with Windows", Case::Click, "StartWithWindowsToggled(1)"},
        {Page::Overlay, false, "❌ Quit App", Case::Click, "Quit"},
        {Page::Overlay, false, "Overlay", Case::Click, "DimModeSelected(Overlay)"},
        {Page::Overlay, false, "DDC/CI", Case::Click, "DimModeSelected(DdcCi)"},
        {Page::Overlay, false, "Manual", Case::Click, "AutoOverlayChanged(0)"},
        {Page::Overlay, false, "Auto", Case::Click, "AutoOverlayChanged(1)"},
        {Page::Overlay, false, "Opacity: {}%", Case::Slide, "OverlayOpacityChanged(30)"},
        {Page::Overlay, true, "On Dark Scene: {}%", Case::Slide, "OverlayDarkLevelChanged(30)"},
        {Page::Overlay, true, "On Bright Scene: {}%", Case::Slide, "OverlayBrightLevelChanged(30)"},
        {Page::DdcWarning, false, "Back to Overlay", Case::Click, "DimModeSelected(Overlay)"},
        {Page::DdcWarning, false, "I Understand", Case::Click, "DdcWarningAcknowledged"},
        {Page::DdcSearching, false, "Switch to Overlay", Case::Click, "DimModeSelected(Overlay)"},
        {Page::DdcNotDetected, false, "Switch to Overlay", Case::Click, "DimModeSelected(Overlay)"},
        {Page::DdcNotDetected, false, "🔄 Rescan DDC", Case::Click, "RescanDdc"},
        {Page::Ddc, false, "🔄 Rescan DDC", Case::Click, "RescanDdc"},
        {Page::Ddc, false, "Manual", Case::Click, "AutoDdcChanged(0)"},
        {Page::Ddc, false, "Auto", Case::Click, "AutoDdcChanged(1)"},
        {Page::Ddc, false, "Brightness: {}%", Case::Slide, "DdcBrightnessChanged(30)"},
        {Page::Ddc, false, "Contrast: {}%", Case::Slide, "DdcContrastChanged(30)"},
        {Page::Ddc, true, "On Dark Scene: {}%", Case::Slide, "DdcDarkLevelChanged(30)"},
        {Page::Ddc, true, "On Bright Scene: {}%", Case::Slide, "DdcBrightLevelChanged(30)"},
        {Page::Overlay, false, "Enable Blue Light Filter", Case::Click, "BlueLightToggled(1)"},
        {Page::Overlay, false, "Warmth Intensity: {}%", Case::Slide, "WarmthIntensityChanged(30)"},
        {Page::Overlay, false, "Donate", Case::Click, "Donate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AppState s = state_on(c.page, c.automatic);
        // Start every slider away from 30 so that pressing at 30 is a change.
        s.settings.ddc_brightness = s.settings.ddc_contrast = s.settings.ddc_dark_level =
            s.settings.ddc_bright_level = 50;
        s.settings.overlay_opacity = s.settings.warmth_intensity = s.settings.overlay_dark_level =
            s.settings.overlay_bright_level = 50;
        Window w(std::move(s));
        if (c.action == Case::Click) {
            w.sim.click(c.label);
        } else {
            const auto& bounds = w.sim.control(c.label).node->bounds;
            w.sim.send(gui::PointerPressed{{gui::slider_handle_x(bounds, 30), bounds.center().y}});
            w.sim.send(gui::PointerReleased{{gui::slider_handle_x(bounds, 30), bounds.center().y}});
        }
        EXPECT_EQ(w.messages(), std::vector<std::string>{c.expected});
    }
}

TEST(ViewInteraction, PageForEachCombination) {
    struct Case {
        DimMode mode;
        bool acknowledged;
        bool available;
        Page page;
        const char* shows;
    };
    const Case cases[] = {
        {DimMode::Overlay, false, false, Page::Overlay, "Manual Overlay"},
        {DimMode::Overlay, false, true, Page::Overlay, "Manual Overlay"},
        {DimMode::Overlay, true, false, Page::Overlay, "Manual Overlay"},
        {DimMode::Overlay, true, true, Page::Overlay, "Manual Overlay"},
        {DimMode::DdcCi, false, false, Page::DdcWarning, "⚠️ DDC/CI WARNING ⚠️"},
        {DimMode::DdcCi, false, true, Page::DdcWarning, "⚠️ DDC/CI WARNING ⚠️"},
        {DimMode::DdcCi, true, false, Page::DdcNotDetected, "❌ DDC/CI Not Detected"},
        {DimMode::DdcCi, true, true, Page::Ddc, "Manual DDC Control"},
    };
    const char* titles[] = {"Manual Overlay", "⚠️ DDC/CI WARNING ⚠️",
                            "❌ DDC/CI Not Detected", "Manual DDC Control"};
    for (const Case& c : cases) {
        AppState s;
        s.settings.dim_mode = c.mode;
        s.settings.ddc_warning_acknowledged = c.acknowledged;
        s.ddc_available = c.available;
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(page_for(s), c.page);
        Window w(std::move(s));
        for (const char* title : titles)
            EXPECT_EQ(w.sim.has_text(title), std::string(title) == c.shows) << title;
    }
}

// What the engine reports after a rescan shows at the next build, either way.
TEST(ViewInteraction, EngineNewsOfTheMonitorChangesThePage) {
    Window w(state_on(Page::DdcNotDetected));
    for (bool available : {true, false, true}) {
        SCOPED_TRACE(available);
        (void)update(w.state, from_engine(DdcAvailabilityFound{available, std::nullopt}));
        w.sim.rebuild();
        EXPECT_EQ(w.sim.has_text("Manual DDC Control"), available);
        EXPECT_EQ(w.sim.has_text("❌ DDC/CI Not Detected"), !available);
    }
}

TEST(ViewInteraction, ExactlyOnePrimaryButtonInEachPair) {
    auto primary = [](const Window& w, const char* label) {
        return w.control(label).button_style == gui::ButtonStyle::Primary;
    };
    for (Page page : {Page::Overlay, Page::Ddc}) {
        for (bool automatic : {false, true}) {
            Window w(state_on(page, automatic));
            SCOPED_TRACE(testing::Message()
                         << "page " << static_cast<int>(page) << " auto " << automatic);
            EXPECT_EQ(primary(w, "Manual"), !automatic);
            EXPECT_EQ(primary(w, "Auto"), automatic);
            EXPECT_EQ(primary(w, "Overlay"), page == Page::Overlay);
            EXPECT_EQ(primary(w, "DDC/CI"), page != Page::Overlay);
        }
    }
    // Clicking swaps them; clicking the selected one again keeps them and still emits.
    Window w(state_on(Page::Overlay));
    w.sim.click("Auto");
    EXPECT_TRUE(primary(w, "Auto"));
    EXPECT_FALSE(primary(w, "Manual"));
    w.sim.click("Auto");
    EXPECT_TRUE(primary(w, "Auto"));
    EXPECT_EQ(w.messages(),
              (std::vector<std::string>{"AutoOverlayChanged(1)", "AutoOverlayChanged(1)"}));
}

TEST(ViewInteraction, ValueLabels) {
    struct Case {
        float value;
        const char* shown;
    };
    for (const Case c :
         {Case{0, "Opacity: 0%"}, Case{33.9f, "Opacity: 33%"}, Case{99.99f, "Opacity: 99%"},
          Case{100, "Opacity: 100%"}, Case{120, "Opacity: 120%"}, Case{-5, "Opacity: 0%"},
          Case{-0.5f, "Opacity: 0%"}, Case{std::numeric_limits<float>::quiet_NaN(), "Opacity: 0%"},
          Case{65535, "Opacity: 65535%"}}) {
        EXPECT_EQ(value_label("Opacity: {}%", c.value), c.shown);
    }
}

// A monitor whose scale goes above 100: the label shows the value, the handle sits at the
// right end of the slider.
TEST(ViewInteraction, BrightnessAboveTheScale) {
    AppState s = state_on(Page::Ddc);
    s.settings.ddc_brightness = 120;
    s.settings.ddc_contrast = 33.9f;
    Window w(std::move(s));
    EXPECT_TRUE(w.sim.has_text("Brightness: 120%"));
    EXPECT_TRUE(w.sim.has_text("Contrast: 33%"));
    const gui::Rect slider = w.sim.control("Brightness: {}%").node->bounds;
    const gui::DrawList frame = w.sim.frame(style::dark_theme());
    const auto at_right_end = std::count_if(frame.begin(), frame.end(), [&](const gui::DrawOp& op) {
        const auto* handle = std::get_if<gui::FillCircle>(&op);
        return handle && handle->center.y == slider.center().y &&
               handle->center.x == slider.right() - gui::slider_handle_radius;
    });
    EXPECT_EQ(at_right_end, 1);
}

TEST(ViewInteraction, DraggingEmitsOnceForEveryChangeOfValue) {
    Window w(state_on(Page::Overlay));
    w.sim.drag("Opacity: {}%", 0, 30);
    const auto messages = w.messages();
    ASSERT_EQ(messages.size(), 30u);
    EXPECT_EQ(messages.front(), "OverlayOpacityChanged(1)");
    EXPECT_EQ(messages.back(), "OverlayOpacityChanged(30)");
    EXPECT_EQ(w.state.settings.overlay_opacity, 30.0f);
    EXPECT_TRUE(w.sim.has_text("Opacity: 30%"));

    // Moving within one value step, or past the ends, emits nothing more than the clamp.
    w.sim.clear_messages();
    const gui::Rect b = w.sim.control("Opacity: {}%").node->bounds;
    w.sim.send(gui::PointerPressed{{gui::slider_handle_x(b, 30) + 0.4f, b.center().y}});
    w.sim.send(gui::PointerMoved{{gui::slider_handle_x(b, 30) - 0.4f, b.center().y}});
    w.sim.send(gui::PointerMoved{{b.right() + 50, b.center().y}});
    w.sim.send(gui::PointerMoved{{b.right() + 80, b.center().y + 200}});
    w.sim.send(gui::PointerReleased{{b.right() + 80, b.center().y + 200}});
    w.sim.send(gui::PointerMoved{{b.x, b.center().y}});
    EXPECT_EQ(w.messages(), std::vector<std::string>{"OverlayOpacityChanged(100)"});
}

TEST(ViewInteraction, ButtonFiresOnReleaseOverItself) {
    Window w(state_on(Page::Overlay));
    const gui::Rect donate = w.sim.control("Donate").node->bounds;
    w.sim.send(gui::PointerPressed{donate.center()});
    w.sim.send(gui::PointerReleased{{donate.x - 30, donate.y}});
    EXPECT_TRUE(w.messages().empty());
    w.sim.click("Donate");
    EXPECT_EQ(w.messages(), std::vector<std::string>{"Donate"});
}

TEST(ViewInteraction, CheckboxTogglesBackAndForth) {
    Window w(state_on(Page::Overlay));
    w.sim.click("Enable Blue Light Filter");
    w.sim.click("Enable Blue Light Filter");
    EXPECT_EQ(w.messages(),
              (std::vector<std::string>{"BlueLightToggled(1)", "BlueLightToggled(0)"}));
    // The text beside a checkbox does not react.
    w.sim.send(gui::PointerPressed{w.sim.text_node("Enable Blue Light Filter").bounds.center()});
    EXPECT_EQ(w.messages().size(), 2u);
}

TEST(ViewInteraction, KeyboardFocusRunsInReadingOrder) {
    Window w(state_on(Page::Overlay));
    const std::vector<std::string> order = {"Minimize to Tray",
                                            "Start with Windows",
                                            "❌ Quit App",
                                            "Overlay",
                                            "DDC/CI",
                                            "Manual",
                                            "Auto",
                                            "Opacity: {}%",
                                            "Enable Blue Light Filter",
                                            "Warmth Intensity: {}%",
                                            "Shortcuts",
                                            "Schedule",
                                            "Donate"};
    ASSERT_EQ(w.sim.controls().size(), order.size());
    for (const auto& label : order) {
        w.sim.send(KeyPressed{Key::Tab});
        EXPECT_EQ(w.sim.interaction().focused, w.sim.find(label)) << label;
    }
    w.sim.send(KeyPressed{Key::Tab});  // wraps round
    EXPECT_EQ(w.sim.interaction().focused, w.sim.find(order.front()));
    w.sim.send(KeyPressed{Key::Tab, true});
    EXPECT_EQ(w.sim.interaction().focused, w.sim.find(order.back()));
    EXPECT_TRUE(w.messages().empty());

    // The ring is drawn around the focused control, and is gone after a click.
    const gui::Rect donate = w.sim.control("Donate").node->bounds;
    const gui::DrawList frame = w.sim.frame(style::dark_theme());
    EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [&](const gui::DrawOp& op) {
        const auto* ring = std::get_if<gui::StrokeRect>(&op);
        return ring && ring->rect == donate.inflated(2);
    }));
    w.sim.click("Manual");
    const gui::DrawList after = w.sim.frame(style::dark_theme());
    EXPECT_FALSE(std::any_of(after.begin(), after.end(), [](const gui::DrawOp& op) {
        const auto* ring = std::get_if<gui::StrokeRect>(&op);
        return ring && ring->width == 2.0f;
    }));
}

TEST(ViewInteraction, KeyboardPressesTogglesAndSlides) {
    Window w(state_on(Page::Overlay));
    auto focus = [&w](std::string_view label) {
        while (w.sim.interaction().focused != w.sim.find(label)) w.sim.send(KeyPressed{Key::Tab});
    };
    focus("Enable Blue Light Filter");
    w.sim.send(KeyPressed{Key::Space});
    w.sim.send(KeyPressed{Key::Enter});
    focus("DDC/CI");
    w.sim.send(KeyPressed{Key::Enter});
    EXPECT_EQ(w.messages(), (std::vector<std::string>{"BlueLightToggled(1)", "BlueLightToggled(0)",
                                                      "DimModeSelected(DdcCi)"}));

    // The page changed; its controls are new. Back to the Overlay page for the slider.
    w.sim.clear_messages();
    w.state.settings.dim_mode = DimMode::Overlay;
    w.sim.rebuild();
    focus("Opacity: {}%");
    for (Key k : {Key::Right, Key::Up, Key::PageUp, Key::Left, Key::PageDown, Key::Down, Key::End,
                  Key::End, Key::Right, Key::Home, Key::Left, Key::Space}) {
        w.sim.send(KeyPressed{k});
    }
    // Each step emits; a step that changes nothing (past an end) emits nothing.
    EXPECT_EQ(w.messages(),
              (std::vector<std::string>{"OverlayOpacityChanged(1)", "OverlayOpacityChanged(2)",
                                        "OverlayOpacityChanged(12)", "OverlayOpacityChanged(11)",
                                        "OverlayOpacityChanged(1)", "OverlayOpacityChanged(0)",
                                        "OverlayOpacityChanged(100)", "OverlayOpacityChanged(0)"}));
}

TEST(ViewInteraction, DonateTooltipSitsAboveInsideTheWindow) {
    Window w(state_on(Page::Overlay));
    auto tip_text = [&w]() -> const gui::TextLine* {
        static gui::DrawList frame;
        frame = w.sim.frame(style::dark_theme());
        for (const auto& op : frame) {
            const auto* t = std::get_if<gui::TextLine>(&op);
            if (t && t->text == "Support me through Ko-fi") return t;
        }
        return nullptr;
    };
    EXPECT_EQ(tip_text(), nullptr);
    w.sim.hover("Donate");
    const gui::TextLine* t = tip_text();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->color, style::white);
    EXPECT_EQ(t->size, 14.0f);

    // The bubble: text inside padding 10, its bottom 5 above the button, pushed left from the
    // centred place so that its margin ends at the window's right edge.
    const gui::Rect donate = w.sim.control("Donate").node->bounds;
    const gui::Rect bubble{t->rect.x - 10, t->rect.y - 10, t->rect.width + 20, t->rect.height + 20};
    EXPECT_NEAR(bubble.bottom(), donate.y - 5, 1e-3);
    EXPECT_NEAR(bubble.right(), 360 - 5, 1e-3);
    EXPECT_LT(bubble.center().x, donate.center().x);

    // Leaving the button hides it.
    w.sim.send(gui::PointerLeft{});
    EXPECT_EQ(tip_text(), nullptr);
}

TEST(ViewInteraction, ButtonHoverShadeAndPressedLooksNormal) {
    const gui::Theme theme = style::dark_theme();
    Window w(state_on(Page::Overlay));
    const gui::Rect quit = w.sim.control("❌ Quit App").node->bounds;
    auto fill_of_quit = [&] {
        for (const auto& op : w.sim.frame(theme)) {
            const auto* f = std::get_if<gui::FillRect>(&op);
            if (f && f->rect == quit) return f->color;
        }
        return gui::Color{};
    };
    EXPECT_EQ(fill_of_quit(), theme.secondary.base);
    w.sim.hover("❌ Quit App");
    EXPECT_EQ(fill_of_quit(), theme.secondary.hover);
    w.sim.send(gui::PointerPressed{quit.center()});
    EXPECT_EQ(fill_of_quit(), theme.secondary.base);
}

namespace {

const gui::Theme theme = style::dark_theme();

float scroll_of(const Window& w) {
    return w.sim.interaction().scroll;
}

std::optional<gui::Rect> indicator_in(const gui::DrawList& frame) {
    for (const auto& op : frame) {
        const auto* f = std::get_if<gui::FillRect>(&op);
        if (f && f->color == theme.scroll_indicator) return f->rect;
    }
    return std::nullopt;
}

// How far the content of a page reaches below the window's bottom edge.
float overflow_of(Page page) {
    Window w(state_on(page));
    return gui::content_height(w.sim.layout()) - 560;
}

}  // namespace

// The DDC/CI and not-detected pages are taller than the window: the wheel brings the footer
// into view, stopping where "Donate" and the footer's padding meet the bottom edge, and
// "Donate" then clicks. Pages that fit never move and show no indicator.
TEST(ViewScroll, TallPagesScrollToTheFooterAndPagesThatFitDoNot) {
    for (Page page : {Page::Overlay, Page::DdcWarning, Page::DdcNotDetected, Page::Ddc}) {
        SCOPED_TRACE(static_cast<int>(page));
        Window w(state_on(page));
        const bool tall = page == Page::Ddc || page == Page::DdcNotDetected;
        EXPECT_EQ(overflow_of(page) > 0, tall);
        EXPECT_EQ(indicator_in(w.sim.frame(theme)).has_value(), tall);
        if (!tall) {
            const gui::DrawList before = w.sim.frame(theme);
            w.sim.send(gui::WheelScrolled{-3});
            EXPECT_EQ(scroll_of(w), 0);
            EXPECT_EQ(w.sim.frame(theme), before);
            w.sim.click("Donate");
            EXPECT_EQ(w.messages(), std::vector<std::string>{"Donate"});
            continue;
        }
        EXPECT_THROW(w.sim.click("Donate"), std::runtime_error);
        EXPECT_TRUE(w.messages().empty());
        for (int notch = 0; notch < 10; ++notch) w.sim.send(gui::WheelScrolled{-3});
        EXPECT_FLOAT_EQ(scroll_of(w), overflow_of(page));
        EXPECT_FLOAT_EQ(w.sim.on_screen("Donate").bottom(), 560 - 10);
        w.sim.click("Donate");
        EXPECT_EQ(w.messages(), std::vector<std::string>{"Donate"});
        // The header has moved up out of the window by the same amount; back up it comes.
        for (int notch = 0; notch < 10; ++notch) w.sim.send(gui::WheelScrolled{3});
        EXPECT_EQ(scroll_of(w), 0);
        EXPECT_EQ(w.sim.on_screen("❌ Quit App"), w.sim.control("❌ Quit App").node->bounds);
    }
}

// With the keyboard alone every control is reached and shown: each control focused in turn,
// "Donate" last, is inside the window with its focus ring; tabbing on to the first control
// scrolls back up.
TEST(ViewScroll, KeyboardFocusBringsControlsIntoView) {
    Window w(state_on(Page::Ddc));
    auto ring_in_window = [&w] {
        const int focused = w.sim.interaction().focused;
        gui::Rect ring =
            w.sim.controls()[static_cast<std::size_t>(focused)].node->bounds.inflated(3);
        ring.y -= scroll_of(w);
        EXPECT_GE(ring.y, 0) << focused;
        EXPECT_LE(ring.bottom(), 560) << focused;
    };
    while (w.sim.interaction().focused != w.sim.find("Donate")) {
        w.sim.send(KeyPressed{Key::Tab});
        ring_in_window();
    }
    const float at_donate = scroll_of(w);
    EXPECT_FLOAT_EQ(w.sim.on_screen("Donate").bottom() + gui::reveal_margin, 560);
    // The ring is drawn around "Donate" where the window shows it.
    gui::Rect ring = w.sim.control("Donate").node->bounds.inflated(2);
    ring.y -= scroll_of(w);
    const gui::DrawList frame = w.sim.frame(theme);
    EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [&](const gui::DrawOp& op) {
        const auto* r = std::get_if<gui::StrokeRect>(&op);
        return r && r->rect == ring;
    }));
    w.sim.send(KeyPressed{Key::Enter});
    EXPECT_EQ(w.messages(), std::vector<std::string>{"Donate"});
    w.sim.send(KeyPressed{Key::Tab});
    EXPECT_EQ(w.sim.interaction().focused, w.sim.find("Minimize to Tray"));
    ring_in_window();
    EXPECT_LT(scroll_of(w), at_donate);
}

// Scrolled to the bottom, the sliders still drag by where the pointer is, the "Donate" tooltip
// sits above the button where it shows, and a change of page keeps the offset sensible.
TEST(ViewScroll, DragsTooltipAndPageChangesAfterScrolling) {
    Window w(state_on(Page::Ddc));
    w.sim.send(gui::WheelScrolled{-10});
    const float bottom = scroll_of(w);
    ASSERT_GT(bottom, 0);

    w.sim.drag("Warmth Intensity: {}%", 50, 40);
    EXPECT_EQ(w.state.settings.warmth_intensity, 40.0f);
    w.sim.drag("Contrast: {}%", 50, 45);
    EXPECT_EQ(w.state.settings.ddc_contrast, 45.0f);

    w.sim.hover("Donate");
    const gui::Rect donate = w.sim.on_screen("Donate");
    const gui::DrawList frame = w.sim.frame(theme);
    const auto tip = std::find_if(frame.begin(), frame.end(), [](const gui::DrawOp& op) {
        const auto* t = std::get_if<gui::TextLine>(&op);
        return t && t->text == "Support me through Ko-fi";
    });
    ASSERT_NE(tip, frame.end());
    const gui::Rect text = std::get<gui::TextLine>(*tip).rect;
    EXPECT_NEAR(text.bottom() + 10, donate.y - 5, 1e-3);

    // Auto/Manual keep the page's height: the offset stays.
    w.sim.click("Auto");
    EXPECT_EQ(scroll_of(w), bottom);
    // The monitor is gone after a rescan: the shorter not-detected page stays against the
    // bottom edge.
    w.sim.click("🔄 Rescan DDC");
    (void)update(w.state, from_engine(DdcAvailabilityFound{false, std::nullopt}));
    w.sim.rebuild();
    EXPECT_FLOAT_EQ(scroll_of(w), overflow_of(Page::DdcNotDetected));
    EXPECT_FLOAT_EQ(w.sim.on_screen("Donate").bottom(), 560 - 10);
    // The Overlay page fits: back to the top, and no indicator.
    w.sim.click("Switch to Overlay");
    EXPECT_EQ(scroll_of(w), 0);
    EXPECT_FALSE(indicator_in(w.sim.frame(theme)).has_value());
}

// The engine's news is posted from its own thread to the program's mailbox; the window, woken,
// hands it to `update` on its own thread like a control's message: the page follows, and
// nothing is sent back to the engine.
TEST(MainWindowProgram, PostedNewsReachesUpdateOnTheWindowsThread) {
    auto mailbox = std::make_shared<MessageQueue<Message>>();
    int sends = 0;
    MainWindowProgram program(
        state_on(Page::Ddc), [&sends](const AppState&, const Effects& e) { sends += e.send; },
        mailbox);
    gui::ProgramCore& window_side = program;  // what the host window calls
    int wakes = 0;
    window_side.connect([&wakes] { ++wakes; });
    std::thread([mailbox] {
        mailbox->post(from_engine(DdcAvailabilityFound{false, std::nullopt}));
    }).join();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(page_for(program.state()), Page::Ddc);  // nothing changes before the window takes it
    EXPECT_TRUE(window_side.receive_posted());
    EXPECT_EQ(page_for(program.state()), Page::DdcNotDetected);
    EXPECT_FALSE(window_side.receive_posted());  // taken once
    EXPECT_EQ(sends, 0);

    // The build the window then shows has the page's controls, and they act on the same state.
    const gui::Element root = window_side.build();
    const gui::LayoutNode laid = gui::layout(root, {360, 560}, font, style::default_text_size);
    const auto controls = gui::collect_controls(root, laid);
    const int button = gui::find_control(root, laid, controls, "Switch to Overlay");
    ASSERT_GE(button, 0);
    window_side.activate({controls[static_cast<std::size_t>(button)].element->handler, 0});
    EXPECT_EQ(program.state().settings.dim_mode, DimMode::Overlay);
    EXPECT_EQ(sends, 1);
}

namespace {

MonitorReport monitor_named(const char* key, const char* name, bool accepting = true) {
    MonitorReport m;
    m.key = key;
    m.name = name;
    m.accepting = accepting;
    return m;
}

}  // namespace

// The DDC/CI page lists the monitors by name, each with a switch that is on while it is
// controlled; "not accepting changes" stands beside a controlled monitor that refuses them,
// and only there.
TEST(ViewMonitors, EachMonitorHasASwitchAndSaysWhenItRefusesChanges) {
    AppState s = state_on(Page::Ddc);
    s.ddc_monitors = {monitor_named("path:A", "Alpha"), monitor_named("path:B", "Beta", false),
                      monitor_named("path:C", "Gamma", false)};
    s.settings.ddc_excluded_monitors = {"path:C"};
    Window w(std::move(s));
    EXPECT_TRUE(w.sim.has_text("Monitors"));
    struct Expect {
        const char* name;
        bool checked;
        bool refusing;  // "not accepting changes" in its row
    };
    for (const Expect e : {Expect{"Alpha", true, false}, Expect{"Beta", true, true},
                           Expect{"Gamma", false, false}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(w.control(e.name).kind, gui::ElementKind::Checkbox);
        EXPECT_EQ(w.control(e.name).checked, e.checked);
        const gui::Rect name = w.sim.text_node(e.name).bounds;
        // (One monitor refuses here, so the one such text is its.)
        const float word_y = w.sim.text_node(not_accepting_text).bounds.center().y;
        EXPECT_EQ(word_y > name.y && word_y < name.bottom(), e.refusing);
    }

    // Switching one off and on again: its identity goes out and back.
    w.sim.click("Alpha");
    EXPECT_EQ(w.state.settings.ddc_excluded_monitors,
              (std::vector<std::string>{"path:C", "path:A"}));
    EXPECT_FALSE(w.control("Alpha").checked);
    w.sim.click("Gamma");
    EXPECT_EQ(w.state.settings.ddc_excluded_monitors, std::vector<std::string>{"path:A"});
    EXPECT_TRUE(w.control("Gamma").checked);
    // Left out, a refusing monitor says nothing: it is not being written.
    w.sim.click("Gamma");
    w.sim.click("Beta");
    EXPECT_FALSE(w.sim.has_text(not_accepting_text));
}

// Without a list yet (or with none found) the page has no monitors' box; other pages never do.
TEST(ViewMonitors, TheListShowsOnlyOnTheDdcPageWithMonitors) {
    for (Page page :
         {Page::Overlay, Page::DdcWarning, Page::DdcSearching, Page::DdcNotDetected, Page::Ddc}) {
        SCOPED_TRACE(static_cast<int>(page));
        AppState s = state_on(page);
        s.ddc_monitors = {monitor_named("path:A", "Alpha")};
        Window with(s);
        EXPECT_EQ(with.sim.has_text("Alpha"), page == Page::Ddc);
        s.ddc_monitors.clear();
        Window without(s);
        EXPECT_FALSE(without.sim.has_text("Monitors"));
    }
}

TEST(ViewInteraction, TheShortcutsPageRecordsClearsAndTellsWhatIsTaken) {
    AppState s = state_on(Page::Overlay);
    s.shortcut_states = {ShortcutState::Held, ShortcutState::Taken, ShortcutState::Refused};
    s.settings.shortcuts[2].reset();
    Window w(s);
    w.sim.click("Shortcuts");
    ASSERT_TRUE(w.state.shortcuts_shown);
    // Each shortcut's button shows its keys; a cleared one shows "None". Only the one held by
    // someone else says so (a cleared one has nothing to say).
    EXPECT_GE(w.sim.find("Ctrl+Alt+PageDown"), 0);
    EXPECT_GE(w.sim.find("Ctrl+Alt+PageUp"), 0);
    EXPECT_GE(w.sim.find(no_shortcut_text), 0);
    EXPECT_TRUE(w.sim.has_text(shortcut_taken_text));
    EXPECT_FALSE(w.sim.has_text(shortcut_unavailable_text));
    // The method's tabs give the room to the shortcuts.
    EXPECT_THROW((void)w.sim.find("Overlay"), std::exception);

    w.sim.click("Ctrl+Alt+PageUp");
    EXPECT_EQ(w.state.recording, ShortcutAction::Brighter);
    EXPECT_GE(w.sim.find(recording_text), 0);  // the button now asks for the keys
    w.sim.click(recording_text);               // and pressed again, stops asking
    EXPECT_EQ(w.state.recording, std::nullopt);

    w.sim.click("Done");
    EXPECT_FALSE(w.state.shortcuts_shown);
    EXPECT_GE(w.sim.find("Overlay"), 0);
}

// The same keys in two actions: the first keeps them and the other says which action holds
// them, not that another program does. Keys of Windows' own say so, and so does the hint when
// they are pressed while recording.
TEST(ViewInteraction, TheShortcutsPageSaysWhichActionOrWindowsHasTheKeys) {
    AppState s = state_on(Page::Overlay);
    s.shortcuts_shown = true;
    s.settings.shortcuts[0] = Shortcut{modifier_alt, 0x73};  // Alt+F4
    s.settings.shortcuts[2] = s.settings.shortcuts[1];       // Pause with Brighter's keys
    s.shortcut_states = shortcut_states_before_asking(s.settings.shortcuts);
    {
        Window w(s);
        EXPECT_TRUE(w.sim.has_text(shortcut_reserved_text));
        EXPECT_TRUE(w.sim.has_text(std::string(shortcut_used_by_text) + "Brighter"));
        EXPECT_FALSE(w.sim.has_text(shortcut_taken_text));
        EXPECT_FALSE(w.sim.has_text(std::string(shortcut_used_by_text) + "Pause / resume"));
    }
    s.recording = ShortcutAction::Darker;
    s.recording_refused = true;
    s.recording_reserved = true;
    Window w(s);
    EXPECT_TRUE(w.sim.has_text(shortcut_reserved_hint));
    EXPECT_FALSE(w.sim.has_text(shortcut_refused_text));
}

TEST(ViewInteraction, KeysReachTheProgramOnlyWhileAShortcutIsRecorded) {
    auto mailbox = std::make_shared<MessageQueue<Message>>();
    AppState s = state_on(Page::Overlay);
    MainWindowProgram idle(s, {}, mailbox);
    EXPECT_EQ(idle.on_key_down({'K', true, true}), std::nullopt);

    s.recording = ShortcutAction::Darker;
    MainWindowProgram recording(s, {}, mailbox);
    EXPECT_EQ(recording.on_key_down({0x11, true}), std::nullopt);  // Ctrl alone: wait for more
    const auto pressed = recording.on_key_down({'K', true, false, true, true});
    ASSERT_TRUE(pressed && std::holds_alternative<msg::ShortcutKeysPressed>(*pressed));
    EXPECT_EQ(std::get<msg::ShortcutKeysPressed>(*pressed).keys,
              (Shortcut{modifier_ctrl | modifier_shift | modifier_win, 'K'}));
}

TEST(ViewInteraction, APauseIsShownWithAWayToResumeThatShowsNoLevelWindow) {
    AppState s = state_on(Page::Overlay);
    s.paused = true;
    Window w(s);
    EXPECT_TRUE(w.sim.has_text(paused_text));
    w.sim.click("Resume");
    EXPECT_FALSE(w.state.paused);
    ASSERT_EQ(w.sim.messages().size(), 1u);
    EXPECT_FALSE(std::get<msg::PauseToggled>(w.sim.messages()[0]).from_anywhere);
    EXPECT_FALSE(w.sim.has_text(paused_text));
    AppState copy = s;
    EXPECT_FALSE(update(copy, msg::PauseToggled{false}).show_level);
}

namespace {

AppState with_two_displays(Page page) {
    AppState s = state_on(page);
    s.displays.resize(2);
    s.displays[0] = {1,        "Alpha",           {monitor_named("edid:A", "Alpha")},
                     "edid:A", {0, 0, 1280, 800}, true};
    s.displays[1] = {2, "Beta", {}, "path:B", {1280, 0, 2304, 768}, false};
    s.ddc_monitors = {s.displays[0].ddc_monitors[0]};
    return s;
}

}  // namespace

TEST(ViewMonitors, OffTheSameLevelEachMonitorHasItsOwnSliderByName) {
    Window w(with_two_displays(Page::Overlay));
    w.state.settings.overlay_opacity = 20;
    w.sim.rebuild();
    EXPECT_TRUE(w.control("Same level on every monitor").checked);
    EXPECT_FALSE(w.sim.has_text("Beta opacity: {}%"));
    w.sim.click("Same level on every monitor");
    EXPECT_FALSE(w.state.settings.same_level);
    // A monitor seen for the first time starts from the shared level; a drag on one monitor's
    // slider moves that monitor alone.
    EXPECT_EQ(w.control("Alpha opacity: {}%").value, 20);
    w.sim.drag("Beta opacity: {}%", 20, 30);
    EXPECT_EQ(w.state.settings.monitor_levels, (std::vector<MonitorLevel>{{"path:B", 30, 50, 50}}));
    EXPECT_EQ(w.control("Alpha opacity: {}%").value, 20);
    EXPECT_TRUE(w.sim.has_text("Beta opacity: 30%"));

    // In DDC/CI, a display without DDC/CI has no slider until the overlay continues below the
    // minimum; a DDC/CI monitor has its contrast too.
    w.state.settings.dim_mode = DimMode::DdcCi;
    w.state.settings.ddc_warning_acknowledged = true;
    w.state.ddc_available = true;
    w.sim.rebuild();
    EXPECT_TRUE(w.sim.has_text("Alpha brightness: {}%"));
    EXPECT_TRUE(w.sim.has_text("Alpha contrast: {}%"));
    EXPECT_FALSE(w.sim.has_text("Beta brightness: {}%"));
    w.sim.click("Continue below the minimum with the overlay");
    EXPECT_TRUE(w.sim.has_text("Beta brightness: {}%"));
    EXPECT_FALSE(w.sim.has_text("Beta contrast: {}%"));
    EXPECT_EQ(w.control("Beta brightness: {}%").minimum, -100);
}

// The schedule's page: one pair of day and night levels for every monitor, or while levels are
// per monitor a pair for each monitor by its name; a drag moves that monitor's pair alone, and
// a monitor without a pair of its own shows the shared one.
TEST(ViewMonitors, OffTheSameLevelTheSchedulesPageHasADayAndNightLevelPerMonitor) {
    AppState s = with_two_displays(Page::Overlay);
    s.schedule_shown = true;
    s.settings.schedule.day_level = 10;
    s.settings.schedule.night_level = 60;
    Window w(s);
    EXPECT_TRUE(w.sim.has_text("Day level: {}%"));
    EXPECT_FALSE(w.sim.has_text("Alpha day level: {}%"));

    w.state.settings.same_level = false;
    w.sim.rebuild();
    EXPECT_FALSE(w.sim.has_text("Day level: {}%"));
    EXPECT_FALSE(w.sim.has_text("Night level: {}%"));
    for (const char* label : {"Alpha day level: {}%", "Alpha night level: {}%",
                              "Beta day level: {}%", "Beta night level: {}%"}) {
        EXPECT_TRUE(w.sim.has_text(label)) << label;
    }
    EXPECT_EQ(w.control("Beta night level: {}%").value, 60);
    w.sim.drag("Beta night level: {}%", 60, 35);
    EXPECT_EQ(w.state.settings.schedule.monitor_levels,
              (std::vector<MonitorDayLevels>{{"path:B", 10, 35}}));
    EXPECT_EQ(w.state.settings.schedule.night_level, 60.0f);
    EXPECT_EQ(w.control("Alpha night level: {}%").value, 60);
    EXPECT_TRUE(w.sim.has_text("Beta night level: 35%"));
    // The warmth stays one pair for the whole screen.
    EXPECT_TRUE(w.sim.has_text("Night warmth: {}%"));
    EXPECT_FALSE(w.sim.has_text("Beta night warmth: {}%"));
}

TEST(ViewMonitors, BelowTheMinimumTheBrightnessRunsOnTheWholeScaleWithTheMinimumMarked) {
    Window w(state_on(Page::Ddc));
    EXPECT_FALSE(w.control("Continue below the minimum with the overlay").checked);
    EXPECT_EQ(w.control("Brightness: {}%").minimum, 0);
    w.sim.click("Continue below the minimum with the overlay");
    EXPECT_TRUE(w.state.settings.below_minimum);
    const gui::Element& slider = w.control("Brightness: {}%");
    EXPECT_EQ(slider.minimum, -100);
    EXPECT_EQ(slider.mark, std::optional<float>(0));

    // The keys walk the whole scale; a drag reaches below 0 and the label says it.
    auto focus = [&w](std::string_view label) {
        while (w.sim.interaction().focused != w.sim.find(label)) w.sim.send(KeyPressed{Key::Tab});
    };
    focus("Brightness: {}%");
    w.sim.clear_messages();
    w.sim.send(KeyPressed{Key::Home});
    w.sim.send(KeyPressed{Key::PageUp});
    EXPECT_EQ(w.messages(), (std::vector<std::string>{"DdcBrightnessChanged(-100)",
                                                      "DdcBrightnessChanged(-90)"}));
    w.sim.drag("Brightness: {}%", -90, -50);
    EXPECT_EQ(w.state.settings.ddc_brightness, -50);
    EXPECT_TRUE(w.sim.has_text("Brightness: -50%"));
    // Read aloud with its sign, and set within the whole range.
    EXPECT_EQ(gui::level_text(-50, -100), "-50 %");
    EXPECT_EQ(gui::requested_level(-100.0, -100.0), std::optional<float>(-100));
    EXPECT_EQ(gui::requested_level(-101.0, -100.0), std::nullopt);
    // The mark is drawn across the rail where the monitor's own range ends.
    const gui::Rect rail = w.sim.control("Brightness: {}%").node->bounds;
    const float mark_x = gui::slider_handle_x(rail, 0, -100);
    bool marked = false;
    for (const auto& op : w.sim.frame(style::dark_theme())) {
        if (const auto* r = std::get_if<gui::FillRect>(&op)) {
            marked = marked || (r->rect.x < mark_x && r->rect.x + r->rect.width > mark_x &&
                                r->rect.width <= 2.0f);
        }
    }
    EXPECT_TRUE(marked);

    // Off again: a level below the minimum becomes the minimum.
    w.sim.click("Continue below the minimum with the overlay");
    EXPECT_EQ(w.state.settings.ddc_brightness, 0);
}

namespace {

// Displays side by side, each answering DDC/CI, with a level of its own.
AppState with_displays(Page page, int count) {
    AppState s = state_on(page);
    s.settings.same_level = false;
    for (int i = 1; i <= count; ++i) {
        const std::string name = "Display " + std::to_string(i);
        const std::string key = "path:" + std::to_string(i);
        const int left = (i - 1) * 1280;
        s.displays.push_back({i,
                              name,
                              {monitor_named(key.c_str(), name.c_str())},
                              key,
                              {left, 0, left + 1280, 800},
                              i == 1});
        s.ddc_monitors.push_back(s.displays.back().ddc_monitors[0]);
    }
    return s;
}

}  // namespace

// With a slider for each of many monitors (five in DDC/CI, where each has its contrast too;
// eight on the Overlay page) the page is taller than the window: the last monitor's slider lies
// below its bottom edge until the wheel brings it into view, and it then drags that monitor's
// level alone.
TEST(ViewMonitors, ThePageScrollsToTheLastOfManyMonitors) {
    struct Case {
        Page page;
        int displays;
        const char* label;
        const char* label_at_30;
        float MonitorLevel::*level;
    };
    const Case cases[] = {
        {Page::Overlay, 8, "Display 8 opacity: {}%", "Display 8 opacity: 30%",
         &MonitorLevel::overlay_opacity},
        {Page::Ddc, 5, "Display 5 brightness: {}%", "Display 5 brightness: 30%",
         &MonitorLevel::ddc_brightness},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Window w(with_displays(c.page, c.displays));
        ASSERT_GT(w.sim.on_screen(c.label).bottom(), 560);
        EXPECT_THROW(w.sim.drag(c.label, 50, 30), std::runtime_error);
        EXPECT_TRUE(w.state.settings.monitor_levels.empty());

        for (int notch = 0; notch < 10 && w.sim.on_screen(c.label).bottom() > 560; ++notch) {
            w.sim.send(gui::WheelScrolled{-3});
        }
        ASSERT_GT(scroll_of(w), 0);
        const gui::Rect slider = w.sim.on_screen(c.label);
        EXPECT_GE(slider.y, 0);
        EXPECT_LE(slider.bottom(), 560);
        const float from = w.control(c.label).value;
        w.sim.drag(c.label, from, 30);
        ASSERT_EQ(w.state.settings.monitor_levels.size(), 1u);
        EXPECT_EQ(w.state.settings.monitor_levels[0].key, "path:" + std::to_string(c.displays));
        EXPECT_EQ(w.state.settings.monitor_levels[0].*c.level, 30);
        EXPECT_TRUE(w.sim.has_text(c.label_at_30));
    }
}
