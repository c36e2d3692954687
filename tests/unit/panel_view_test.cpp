// The panel at the tray icon driven headlessly: its controls acted on through the toolkit's
// input path, their messages applied by the same `update` as the main window's.
#include <gtest/gtest.h>

#include <stdexcept>

#include "gui/simulator.h"
#include "model/monitor_level.h"
#include "support/fixed_width_font.h"
#include "ui/dimming.h"
#include "ui/panel_view.h"
#include "ui/panel_window.h"
#include "ui/style.h"

using gui::Key;
using gui::KeyPressed;

namespace {

// At namespace scope, so it outlives each `Panel` that hands it to a simulator.
const FixedWidthFont font;

// Joins the real view and the real `update` in a simulator: input becomes a message, `update`
// changes `state`, and the view is built again from it. The lambdas capture `this`, so a Panel
// must not be copied or moved. `state` and `effects` are declared before `sim` because the
// simulator's constructor arguments use the state, which by then has taken over `initial`.
struct Panel {
    AppState state;
    // One entry for each message that came through the simulator, so `back()` belongs to the
    // latest input. Tests that call `update` themselves add nothing here.
    std::vector<Effects> effects;
    gui::Simulator<Message> sim;

    explicit Panel(AppState initial)
        : state(std::move(initial)),
          sim([this] { return panel_view(state); },
              [this](const Message& m) { effects.push_back(update(state, m)); },
              panel_size_for(state), font, style::default_text_size) {}

    // The slider assistive technology knows by this name.
    int slider(std::string_view name) const {
        // The kind is compared as well as the name, because the warm tint's switch and slider
        // share one label. The result is an index into the current controls, comparable with the
        // focused index.
        const auto& controls = sim.controls();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const gui::Element& e = *controls[i].element;
            if (e.kind == gui::ElementKind::Slider && e.name == name) return static_cast<int>(i);
        }
        // Ends the test with a readable message instead of letting a bad index reach the controls.
        throw std::runtime_error("no slider named " + std::string(name));
    }
    void press_slider(std::string_view name, float at) {
        const gui::Control& c = sim.controls()[static_cast<std::size_t>(slider(name))];
        const gui::Rect& b = c.node->bounds;
        // Works backwards from the value wanted to the place on the rail where the handle would
        // stand for it. The slider's own minimum is passed in, so -50 also lands correctly on a
        // slider that starts at -100. The point is worked out before any input is sent, because
        // the press can rebuild the controls that `c` and `b` refer to.
        const gui::Point p{gui::slider_handle_x(b, at, c.element->minimum), b.center().y};
        sim.send(gui::PointerPressed{p});
        sim.send(gui::PointerReleased{p});
    }
};

// Base state for the tests: manual overlay mode, with DDC/CI already available and its warning
// confirmed, so changing `dim_mode` alone is enough to get a working brightness slider.
AppState overlay_state(float opacity) {
    AppState s;
    s.ddc_available = true;
    s.settings.dim_mode = DimMode::Overlay;
    s.settings.auto_overlay = false;
    s.settings.overlay_opacity = opacity;
    s.settings.warmth_intensity = 50;
    s.settings.blue_light_enabled = false;
    s.settings.ddc_warning_acknowledged = true;
    return s;
}

}  // namespace

TEST(PanelView, OneRowOnTheScaleOfTheMethodInUse) {
    struct Case {
        const char* what;
        DimMode mode;
        bool automatic;
        bool acknowledged;
        // Three states: true when a monitor answers, false when none does, and empty while they
        // are still being looked for.
        std::optional<bool> ddc_available;
        std::optional<float> slider;  // none: a note in its place
        PanelScale scale;
        std::string level;
    };
    const Case cases[] = {
        {"manual overlay: its opacity", DimMode::Overlay, false, true, true, 40.0f,
         PanelScale::OverlayOpacity, "40 %"},
        {"manual DDC/CI: the monitors' brightness", DimMode::DdcCi, false, true, true, 70.0f,
         PanelScale::Brightness, "70 %"},
        {"auto overlay: moves by itself", DimMode::Overlay, true, true, true, std::nullopt,
         PanelScale::OverlayOpacity, "10–40 %"},
        {"auto DDC/CI", DimMode::DdcCi, true, true, true, std::nullopt, PanelScale::Brightness,
         "20–60 %"},
        {"DDC/CI before its warning is confirmed", DimMode::DdcCi, false, false, true, std::nullopt,
         PanelScale::Brightness, "70 %"},
        {"DDC/CI while the monitors are looked for", DimMode::DdcCi, false, true, std::nullopt,
         std::nullopt, PanelScale::Brightness, "70 %"},
        {"DDC/CI with no monitor", DimMode::DdcCi, false, true, false, std::nullopt,
         PanelScale::Brightness, "70 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState s = overlay_state(40);
        s.settings.dim_mode = c.mode;
        // Both modes get the same flag, so whichever mode the case selects is the automatic one.
        s.settings.auto_overlay = s.settings.auto_ddc = c.automatic;
        s.settings.ddc_warning_acknowledged = c.acknowledged;
        s.ddc_available = c.ddc_available;
        // Brightness, opacity and the two pairs of levels differ from each other, so a row that
        // read the wrong setting would show the wrong text.
        s.settings.ddc_brightness = 70;
        s.settings.overlay_dark_level = 10;
        s.settings.overlay_bright_level = 40;
        s.settings.ddc_dark_level = 20;
        s.settings.ddc_bright_level = 60;
        const std::vector<PanelRow> rows = panel_rows(s);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, panel_all_monitors);
        EXPECT_EQ(rows[0].slider, c.slider);
        EXPECT_EQ(rows[0].scale, c.scale);
        EXPECT_EQ(rows[0].level, c.level);
        // A row has either a slider or a note, never both and never neither.
        EXPECT_EQ(rows[0].note.empty(), c.slider.has_value());

        // Whatever the row shows, the panel fits its size, and the focus starts on the first
        // slider (the level's, or the warm tint's when the level has none).
        Panel p(std::move(s));
        EXPECT_LE(gui::content_height(p.sim.layout()), panel_size.height);
        const int first = first_slider(p.sim.root());
        // When the level has only a note, the warm tint's slider is the first one.
        EXPECT_EQ(first, c.slider ? p.slider(panel_all_monitors) : p.slider(panel_warmth_label));
    }
}

TEST(PanelView, ItsControlsChangeTheOneState) {
    Panel p(overlay_state(40));

    // The level: the overlay's opacity, as the window's own slider sets it; the tray follows.
    p.press_slider(panel_all_monitors, 65);
    // The press on the rail gives exactly 65, so the position and the value convert back and forth
    // without loss here.
    EXPECT_EQ(p.state.settings.overlay_opacity, 65.0f);
    ASSERT_FALSE(p.effects.empty());
    EXPECT_TRUE(p.effects.back().send);
    EXPECT_EQ(tray_tooltip_text(p.state.settings, false), "Tenebryx — Overlay 65 %");
    EXPECT_TRUE(p.sim.has_text("65 %"));

    // In DDC/CI the same row moves the monitors' brightness.
    p.state.settings.dim_mode = DimMode::DdcCi;
    // These writes bypass `update`, so the simulator does not know of them. Without the rebuild
    // below, the press would still act on the overlay's row.
    p.state.settings.ddc_brightness = 80;
    p.sim.rebuild();
    p.press_slider(panel_all_monitors, 30);
    EXPECT_EQ(p.state.settings.ddc_brightness, 30.0f);
    // Each mode keeps its own level: moving the brightness to 30 leaves the opacity at the 65 set
    // before.
    EXPECT_EQ(p.state.settings.overlay_opacity, 65.0f);

    // The warm tint: its switch and its strength.
    p.sim.click(panel_warmth_label);
    EXPECT_TRUE(p.state.settings.blue_light_enabled);
    p.press_slider(panel_warmth_label, 20);
    EXPECT_EQ(p.state.settings.warmth_intensity, 20.0f);

    // Pause, then Resume: the button says which, and the row says the pause.
    p.sim.click(panel_pause_label);
    EXPECT_TRUE(p.state.paused);
    EXPECT_TRUE(p.sim.has_text("Paused"));
    EXPECT_FALSE(p.effects.back().show_level);  // the panel shows it; no level window
    // Finding the button under its other label also shows that it was renamed by the pause.
    p.sim.click(panel_resume_label);
    EXPECT_FALSE(p.state.paused);

    // The settings window takes over from the panel.
    p.sim.click(panel_settings_label);
    EXPECT_TRUE(p.effects.back().show_main_window);
    // Both effects must come from the same message: the main window opens and the panel closes.
    EXPECT_TRUE(p.effects.back().close_panel);
}

TEST(PanelView, FollowsChangesMadeElsewhere) {
    Panel p(overlay_state(40));
    EXPECT_TRUE(p.sim.has_text("40 %"));
    // A shortcut, the tray's wheel, the command line: all go through `update`.
    (void)update(p.state, msg::DimmingStepped{true});
    (void)update(p.state, msg::BlueLightToggled{true});
    // `update` was called directly, so the view still shows the old state until it is rebuilt.
    p.sim.rebuild();
    // One step up is five points: 40 becomes 45.
    EXPECT_TRUE(p.sim.has_text("45 %"));
    EXPECT_EQ(
        p.sim.controls()[static_cast<std::size_t>(p.slider(panel_all_monitors))].element->value,
        45.0f);
    EXPECT_TRUE(p.sim.control(panel_warmth_label).element->checked);
}

TEST(PanelView, TheKeyboardMovesTheFirstSliderAndTabMovesOn) {
    Panel p(overlay_state(40));
    const int level = p.slider(panel_all_monitors);
    ASSERT_EQ(first_slider(p.sim.root()), level);
    // The first Tab lands on it, as the window puts it there when it opens.
    p.sim.send(KeyPressed{Key::Tab});
    ASSERT_EQ(p.sim.interaction().focused, level);
    struct Step {
        Key key;
        float expected;
    };
    // The steps build on each other, so their order matters: 40, 41, 42, 41, 51, 41, 100, 0. An
    // arrow key moves one point, a page key ten, and End and Home go to the ends of the scale.
    for (const Step s :
         {Step{Key::Right, 41}, Step{Key::Up, 42}, Step{Key::Left, 41}, Step{Key::PageUp, 51},
          Step{Key::PageDown, 41}, Step{Key::End, 100}, Step{Key::Home, 0}}) {
        p.sim.send(KeyPressed{s.key});
        EXPECT_EQ(p.state.settings.overlay_opacity, s.expected) << static_cast<int>(s.key);
    }
    // Tab goes on to the warm tint's switch, then its slider, Pause and Settings.
    p.sim.send(KeyPressed{Key::Tab});
    // The search by label gives the switch and not the slider of the same name, which is the next
    // stop.
    EXPECT_EQ(p.sim.interaction().focused, p.sim.find(panel_warmth_label));
    p.sim.send(KeyPressed{Key::Tab});
    EXPECT_EQ(p.sim.interaction().focused, p.slider(panel_warmth_label));
    p.sim.send(KeyPressed{Key::Tab});
    EXPECT_EQ(p.sim.interaction().focused, p.sim.find(panel_pause_label));
}

namespace {

// Monitors stand side by side from the left, numbered from 1: number 2 covers 1280 to 2560. The
// first is the primary. A single default report in `ddc_monitors` is enough for a monitor to count
// as answering DDC/CI.
DisplayInfo monitor(int number, std::string name, std::string key, bool with_ddc) {
    DisplayInfo d;
    d.number = number;
    d.name = std::move(name);
    d.key = std::move(key);
    d.rect = {(number - 1) * 1280, 0, number * 1280, 800};
    d.primary = number == 1;
    if (with_ddc) d.ddc_monitors.push_back(MonitorReport{});
    return d;
}

// Two monitors, each with its own level: only the first answers DDC/CI.
AppState per_monitor(DimMode mode) {
    AppState s = overlay_state(40);
    s.settings.dim_mode = mode;
    s.settings.same_level = false;
    s.settings.ddc_brightness = 70;
    s.displays = {monitor(1, "DELL U2720Q", "edid:DEL-1", true),
                  monitor(2, "Display 2", "path:two", false)};
    // Only the first monitor gets an entry of its own, with opacity 10 and brightness -40. The
    // second has none and so shows the shared values, 40 and 70.
    set_monitor_level(s.settings, {"edid:DEL-1", 10, -40, 50});
    return s;
}

}  // namespace

TEST(PanelView, ARowForEachMonitorWhileEachHasItsOwnLevel) {
    struct Expected {
        std::string name;
        std::string level;
        std::optional<float> slider;
        // The slider's lower end: 0 normally, -100 when the scale goes on below the minimum.
        float lowest;
        bool marked;
    };
    struct Case {
        const char* what;
        // Applied to a fresh `per_monitor` state; left empty when the case needs no change.
        std::function<void(AppState&)> change;
        std::vector<Expected> rows;
    };
    // In DDC/CI mode the second monitor has a slider only once `below_minimum` is set, and without
    // a mark, as it has no minimum of its own. The "0–40 %" of the Auto case comes from the
    // default overlay levels, which nothing here sets, so changing those defaults changes these
    // rows. With no monitor known, the text says that the levels differ, but the slider still
    // stands at the shared 40.
    const Case cases[] = {
        {"overlay: each its own opacity, the second the shared one it started from",
         {},
         {{"DELL U2720Q", "10 %", 10.0f, 0, false}, {"Display 2", "40 %", 40.0f, 0, false}}},
        {"DDC/CI: the monitor without it has nothing to move",
         [](AppState& s) {
             s.settings.dim_mode = DimMode::DdcCi;
             set_monitor_level(s.settings, {"edid:DEL-1", 10, 60, 50});
         },
         {{"DELL U2720Q", "60 %", 60.0f, 0, false}, {"Display 2", "70 %", std::nullopt, 0, false}}},
        {"below the minimum: the whole scale, the minimum marked where the monitor has one",
         [](AppState& s) {
             s.settings.dim_mode = DimMode::DdcCi;
             s.settings.below_minimum = true;
         },
         {{"DELL U2720Q", "-40 %", -40.0f, -100, true}, {"Display 2", "70 %", 70.0f, -100, false}}},
        {"Auto: one pair of levels, nothing to move",
         [](AppState& s) { s.settings.auto_overlay = true; },
         {{"DELL U2720Q", "0\u201340 %", std::nullopt, 0, false},
          {"Display 2", "0\u201340 %", std::nullopt, 0, false}}},
        {"shared again: one row for all",
         [](AppState& s) { s.settings.same_level = true; },
         {{panel_all_monitors, "40 %", 40.0f, 0, false}}},
        {"no monitor known yet: one row for all, which says the levels differ",
         [](AppState& s) { s.displays.clear(); },
         {{panel_all_monitors, per_monitor_label, 40.0f, 0, false}}},
        {"shared, below the minimum: marked",
         [](AppState& s) {
             s.settings.same_level = true;
             s.settings.dim_mode = DimMode::DdcCi;
             s.settings.below_minimum = true;
         },
         {{panel_all_monitors, "70 %", 70.0f, -100, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState s = per_monitor(DimMode::Overlay);
        // Calling an empty `std::function` would throw.
        if (c.change) c.change(s);
        const std::vector<PanelRow> rows = panel_rows(s);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, c.rows[i].name);
            EXPECT_EQ(rows[i].level, c.rows[i].level);
            EXPECT_EQ(rows[i].slider, c.rows[i].slider);
            // Without a slider the lower end has no meaning, so it is not compared.
            if (rows[i].slider) {
                EXPECT_EQ(rows[i].lowest, c.rows[i].lowest);
            }
            EXPECT_EQ(rows[i].minimum_marked, c.rows[i].marked);
            EXPECT_EQ(rows[i].note.empty(), c.rows[i].slider.has_value());
        }
        // The panel is as tall as its rows need, and no taller than a row more would make it.
        const gui::Size size = panel_size_for(s);
        // The state is given away here, so the size had to be taken from it first.
        Panel p(std::move(s));
        const float content = gui::content_height(p.sim.layout());
        EXPECT_LE(content, size.height);
        // However few the rows, the panel does not become noticeably smaller than its standard
        // height.
        EXPECT_GT(size.height, panel_size.height - 1.0f);
        // Even where no monitor's row has a slider, the warm tint's remains to take the focus.
        EXPECT_GE(first_slider(p.sim.root()), 0);
    }
    // Each row makes it taller.
    AppState three = per_monitor(DimMode::Overlay);
    three.displays.push_back(monitor(3, "Display 3", "path:three", false));
    // Compares three monitors with two in otherwise equal states.
    EXPECT_GT(panel_size_for(three).height, panel_size_for(per_monitor(DimMode::Overlay)).height);
}

TEST(PanelView, AMonitorsRowMovesThatMonitorAlone) {
    Panel p(per_monitor(DimMode::Overlay));
    p.press_slider("Display 2", 65);
    // The second monitor had no entry until now; moving its row gives it one and leaves the shared
    // opacity, checked below, at 40.
    EXPECT_EQ(monitor_level(p.state.settings, "path:two").overlay_opacity, 65.0f);
    EXPECT_EQ(monitor_level(p.state.settings, "edid:DEL-1").overlay_opacity, 10.0f);
    EXPECT_EQ(p.state.settings.overlay_opacity, 40.0f);
    ASSERT_FALSE(p.effects.empty());
    EXPECT_TRUE(p.effects.back().send);
    // What is sent must already hold the new level, not the state from before the press.
    EXPECT_EQ(p.effects.back().snapshot.monitor_levels, p.state.settings.monitor_levels);
    EXPECT_TRUE(p.sim.has_text("65 %"));

    // Below the minimum the slider runs on to the overlay's darkest, the minimum marked on
    // its rail; the monitor without DDC/CI has no minimum to mark.
    p.state.settings.dim_mode = DimMode::DdcCi;
    p.state.settings.below_minimum = true;
    // The mode was changed behind the simulator's back, so the sliders' range and mark are only
    // right after this.
    p.sim.rebuild();
    // Refers into the controls as they are now, so it is read only before the next press, which
    // can rebuild them.
    const gui::Element& dell =
        *p.sim.controls()[static_cast<std::size_t>(p.slider("DELL U2720Q"))].element;
    EXPECT_EQ(dell.minimum, -100.0f);
    // The mark stands at 0, where the monitor's own minimum lies; levels below it are negative.
    EXPECT_EQ(dell.mark, 0.0f);
    EXPECT_EQ(p.sim.controls()[static_cast<std::size_t>(p.slider("Display 2"))].element->mark,
              std::nullopt);
    p.press_slider("DELL U2720Q", 0);
    EXPECT_EQ(monitor_level(p.state.settings, "edid:DEL-1").ddc_brightness, 0.0f);
    p.press_slider("DELL U2720Q", -50);
    // The part of the rail left of the mark writes to the same setting, so one number covers the
    // whole scale.
    EXPECT_EQ(monitor_level(p.state.settings, "edid:DEL-1").ddc_brightness, -50.0f);
    EXPECT_TRUE(p.sim.has_text("-50 %"));
    // Still the shared brightness it started from: neither press on the first monitor's row
    // reached it.
    EXPECT_EQ(monitor_level(p.state.settings, "path:two").ddc_brightness, 70.0f);
}
