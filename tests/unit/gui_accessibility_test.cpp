// What assistive technology is told: every control of every page with its role, name, help
// and state, described from the tree the window draws; the rules for names, levels and the
// changes that become events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/accessibility.h"
#include "gui/input.h"
#include "support/fixed_width_font.h"
#include "ui/style.h"
#include "ui/view.h"

using gui::AccessibleControl;
using gui::AccessibleRole;

namespace {

const FixedWidthFont font;

AppState state_on(Page page, bool automatic = false) {
    AppState s;
    s.ddc_available = page == Page::Ddc;
    s.settings.dim_mode = page == Page::Overlay ? DimMode::Overlay : DimMode::DdcCi;
    s.settings.ddc_warning_acknowledged = page != Page::DdcWarning;
    s.settings.auto_overlay = automatic;
    s.settings.auto_ddc = automatic;
    return s;
}

struct Described {
    gui::Element root;
    gui::LayoutNode layout;
    std::vector<AccessibleControl> controls;

    explicit Described(const AppState& s)
        : root(view(s).root),
          layout(gui::layout(root, {360, 560}, font, style::default_text_size)),
          controls(gui::describe_controls(root, layout)) {}

    [[nodiscard]] gui::AccessibleState state(int focused = -1) const { return {controls, focused}; }
};

// One line a control: role, name, and the state a screen reader reads.
std::string line(const AccessibleControl& c) {
    const char* roles[] = {"button", "check box", "slider", "tab", "radio button"};
    std::string out = std::string(roles[static_cast<int>(c.role)]) + " \"" + c.name + "\"";
    if (c.role == AccessibleRole::CheckBox) out += c.checked ? " checked" : " unchecked";
    if (c.role == AccessibleRole::Slider) out += " " + gui::level_text(c.value);
    if (c.size_of_set > 0) {
        out += (c.selected ? " selected " : " ") + std::to_string(c.position_in_set) + " of " +
               std::to_string(c.size_of_set);
    }
    if (!c.help.empty()) out += " (" + c.help + ")";
    return out;
}

std::vector<std::string> lines(const std::vector<AccessibleControl>& controls) {
    std::vector<std::string> out;
    for (const auto& c : controls) out.push_back(line(c));
    return out;
}

}  // namespace

TEST(Accessibility, EveryPageReadsAsAPersonWouldSayIt) {
    struct Case {
        Page page;
        bool automatic;
        std::vector<std::string> middle;  // between the tabs and the blue-light section
    };
    const std::vector<std::string> head = {"check box \"Minimize to Tray\" checked",
                                           "check box \"Start with Windows\" unchecked",
                                           "button \"Quit App\""};
    const Case cases[] = {
        {Page::Overlay,
         false,
         {"tab \"Overlay\" selected 1 of 2", "tab \"DDC/CI\" 2 of 2",
          "radio button \"Manual\" selected 1 of 2", "radio button \"Auto\" 2 of 2",
          "slider \"Opacity\" 40 %"}},
        {Page::Overlay,
         true,
         {"tab \"Overlay\" selected 1 of 2", "tab \"DDC/CI\" 2 of 2",
          "radio button \"Manual\" 1 of 2", "radio button \"Auto\" selected 2 of 2",
          "slider \"On Dark Scene\" 20 %", "slider \"On Bright Scene\" 60 %"}},
        {Page::DdcWarning,
         false,
         {"tab \"Overlay\" 1 of 2", "tab \"DDC/CI\" selected 2 of 2", "button \"Back to Overlay\"",
          "button \"I Understand\""}},
        {Page::DdcNotDetected,
         false,
         {"tab \"Overlay\" 1 of 2", "tab \"DDC/CI\" selected 2 of 2",
          "button \"Switch to Overlay\"", "button \"Rescan DDC\""}},
        {Page::Ddc,
         false,
         {"tab \"Overlay\" 1 of 2", "tab \"DDC/CI\" selected 2 of 2",
          "radio button \"Manual\" selected 1 of 2", "radio button \"Auto\" 2 of 2",
          "check box \"Continue below the minimum with the overlay\" unchecked",
          "slider \"Brightness\" 120 %", "slider \"Contrast\" 33 %", "button \"Rescan DDC\""}},
        {Page::Ddc,
         true,
         {"tab \"Overlay\" 1 of 2", "tab \"DDC/CI\" selected 2 of 2",
          "radio button \"Manual\" 1 of 2", "radio button \"Auto\" selected 2 of 2",
          "check box \"Continue below the minimum with the overlay\" unchecked",
          "slider \"On Dark Scene\" 0 %", "slider \"On Bright Scene\" 100 %",
          "button \"Rescan DDC\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page) * 2 + c.automatic);
        AppState s = state_on(c.page, c.automatic);
        s.settings.minimize_to_tray = true;
        s.settings.overlay_opacity = 40;
        s.settings.overlay_dark_level = 20;
        s.settings.overlay_bright_level = 60;
        s.settings.ddc_brightness = 120;  // a monitor's scale above 100
        s.settings.ddc_contrast = 33.9f;
        s.settings.ddc_dark_level = -3;
        s.settings.ddc_bright_level = 100;
        s.settings.warmth_intensity = 25;
        const Described d(s);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        for (const char* tail :
             {"check box \"Enable Blue Light Filter\" unchecked",
              "slider \"Warmth Intensity\" 25 %", "button \"Shortcuts\"", "button \"Schedule\"",
              "button \"Donate\" (Support me through Ko-fi)"}) {
            expected.emplace_back(tail);
        }
        EXPECT_EQ(lines(d.controls), expected);

        // The same controls, in the same order and places, as the window's input knows them.
        const auto controls = gui::collect_controls(d.root, d.layout);
        ASSERT_EQ(controls.size(), d.controls.size());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(d.controls[i].bounds, controls[i].node->bounds) << i;
        }
    }
}

TEST(Accessibility, NamesComeFromTheViewOrTheTextBeside) {
    using namespace gui;
    auto box = [] { return checkbox(false, 16); };
    auto slide = [] { return slider(0); };
    const Element root =
        column({}, {row({}, {box(), text("After")}),        // a checkbox's text follows
                    row({}, {text("Only before"), box()}),  // else the one before it
                    column({}, {text("Above"), slide(), text("Below")}),  // a slider's comes first
                    column({}, {slide(), text("Only below")}),            // else the one after
                    row({}, {named(box(), "Given"), text("Beside")}),     // the view's name wins
                    row({}, {box()}),  // nothing to read: no name
                    button("🔄  Two  spaces ", ButtonStyle::Primary)});
    const LayoutNode layout = gui::layout(root, {300, 300}, font, 16);
    std::vector<std::string> names;
    for (const auto& c : describe_controls(root, layout)) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"After", "Only before", "Above", "Only below",
                                               "Given", "", "Two spaces"}));
}

TEST(Accessibility, SpokenTextLeavesPicturesOut) {
    const std::pair<const char*, const char*> cases[] = {
        {"❌ Quit App", "Quit App"},
        {"🔄 Rescan DDC", "Rescan DDC"},
        {"⚠️ DDC/CI WARNING ⚠️", "DDC/CI WARNING"},  // with the emoji variation selector
        {"Brightness", "Brightness"},
        {"  a \t b  ", "a b"},
        {"Grüße, 東京", "Grüße, 東京"},  // letters of any script stay
        {"❌", "❌"},                      // nothing else to read: read it as it is
        {"", ""},
    };
    for (const auto& [label, spoken] : cases) EXPECT_EQ(gui::spoken_text(label), spoken) << label;
}

TEST(Accessibility, LevelsAsTextAndAsRequests) {
    const std::pair<float, const char*> shown[] = {
        {40, "40 %"}, {33.9f, "33 %"}, {0, "0 %"},
        {-5, "0 %"},  {120, "120 %"},  {std::numeric_limits<float>::quiet_NaN(), "0 %"}};
    for (const auto& [value, text] : shown) EXPECT_EQ(gui::level_text(value), text) << value;

    struct Request {
        double value;
        std::optional<float> level;
    };
    for (const Request r :
         {Request{40, 40.0f}, Request{40.4, 40.0f}, Request{40.5, 41.0f}, Request{0, 0.0f},
          Request{100, 100.0f}, Request{-0.1, std::nullopt}, Request{100.1, std::nullopt},
          Request{std::numeric_limits<double>::quiet_NaN(), std::nullopt},
          Request{std::numeric_limits<double>::infinity(), std::nullopt}}) {
        EXPECT_EQ(gui::requested_level(r.value), r.level) << r.value;
    }
    const std::pair<const char*, std::optional<float>> texts[] = {
        {"40", 40.0f},           {"40 %", 40.0f},
        {" 40.6% ", 41.0f},      {"0", 0.0f},
        {"", std::nullopt},      {"%", std::nullopt},
        {"forty", std::nullopt}, {"40 % more", std::nullopt},
        {"101", std::nullopt},   {"-1", std::nullopt}};
    for (const auto& [text, level] : texts) {
        EXPECT_EQ(gui::requested_level(std::string_view(text)), level) << text;
    }
}

// A change of page or panel replaces the controls; a change of a value keeps them and is
// told as a change of that property; a move of focus is told on its own.
TEST(Accessibility, ChangesBecomeEvents) {
    using gui::AccessibleChanges;
    using gui::AccessibleProperty;
    AppState s = state_on(Page::Overlay);
    const Described before(s);
    const int opacity = 7;
    const int blue_light = 8;
    ASSERT_EQ(before.controls[opacity].name, "Opacity");
    ASSERT_EQ(before.controls[blue_light].name, "Enable Blue Light Filter");

    // Nothing changed: nothing to tell.
    AccessibleChanges none = gui::compare(before.state(), Described(s).state());
    EXPECT_FALSE(none.structure);
    EXPECT_FALSE(none.focus);
    EXPECT_TRUE(none.properties.empty());

    // A slider moved and a checkbox was ticked, by keyboard: values and focus.
    s.settings.overlay_opacity = 55;
    s.settings.blue_light_enabled = true;
    const AccessibleChanges values =
        gui::compare(before.state(opacity), Described(s).state(blue_light));
    EXPECT_FALSE(values.structure);
    EXPECT_EQ(values.focus, blue_light);
    EXPECT_EQ(values.properties, (std::vector<AccessibleChanges::Change>{
                                     {opacity, AccessibleProperty::Value},
                                     {blue_light, AccessibleProperty::ToggleState}}));

    // "Auto" swaps the panel (two sliders for one): new controls, focus told again.
    AppState automatic = state_on(Page::Overlay, true);
    const AccessibleChanges panel = gui::compare(before.state(6), Described(automatic).state(6));
    EXPECT_TRUE(panel.structure);
    EXPECT_EQ(panel.focus, 6);
    EXPECT_TRUE(panel.properties.empty());

    // Another page.
    EXPECT_TRUE(
        gui::compare(before.state(), Described(state_on(Page::DdcWarning)).state()).structure);

    // The selected option of a group changes in place when the panel keeps its shape.
    gui::AccessibleState tabs = before.state();
    tabs.controls[3].selected = false;
    tabs.controls[4].selected = true;
    tabs.controls[4].name = "Renamed";
    const AccessibleChanges selection = gui::compare(before.state(), tabs);
    EXPECT_EQ(selection.properties,
              (std::vector<AccessibleChanges::Change>{{3, AccessibleProperty::Selected},
                                                      {4, AccessibleProperty::Name},
                                                      {4, AccessibleProperty::Selected}}));
}

TEST(Accessibility, FocusFromOutsideShowsTheRingAndScrolls) {
    const AppState s = state_on(Page::Ddc);
    const Described d(s);
    const auto controls = gui::collect_controls(d.root, d.layout);
    gui::Interaction in;
    gui::fit_scroll(in, {300, gui::content_height(d.layout)});
    const int last = static_cast<int>(controls.size()) - 1;
    gui::focus_control(in, last, controls);
    EXPECT_EQ(in.focused, last);
    EXPECT_TRUE(in.focus_visible);
    EXPECT_LE(controls.back().node->bounds.bottom() - in.scroll, 300);
    gui::focus_control(in, last + 1, controls);  // out of range: nothing changes
    EXPECT_EQ(in.focused, last);
}
