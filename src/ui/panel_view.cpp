#include "ui/panel_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/layout.h"
#include "gui/text.h"
#include "model/brightness_scale.h"
#include "model/monitor_level.h"

#include "ui/dimming.h"
#include "ui/style.h"
#include "ui/view.h"

namespace {

using gui::Align;
using gui::Element;
using gui::Length;
using On = gui::Handlers<Message>;

Element small_text(std::string content, std::optional<gui::Color> color = {}) {
    return gui::text(std::move(content), {.size = style::small_size, .color = color});
}

Element hint_text(std::string content) {
    return gui::text(std::move(content), {.size = style::hint_size, .color = style::grey});
}

Element level_row(On& on, const PanelRow& r) {
    std::vector<Element> lines{gui::row({.width = Length::fill(), .align_y = Align::Center},
                                        {small_text(r.name), gui::spring(), small_text(r.level)})};
    if (r.slider) {
        const PanelScale scale = r.scale;
        const float lowest = r.lowest;
        // Below the minimum the rail marks where the monitor's own range ends.
        const std::optional<float> mark =
            r.minimum_marked ? std::optional<float>(brightness_scale::MINIMUM) : std::nullopt;
        lines.push_back(gui::named(on.slider(
                                       std::clamp(*r.slider, lowest, 100.0f),
                                       [scale, key = r.key](float level) -> Message {
                                           if (!key.empty()) {
                                               return msg::MonitorLevelChanged{key, level};
                                           }
                                           if (scale == PanelScale::Brightness) {
                                               return msg::DdcBrightnessChanged{level};
                                           }
                                           return msg::OverlayOpacityChanged{level};
                                       },
                                       lowest, mark),
                                   r.name));
    } else {
        lines.push_back(hint_text(r.note));
    }
    return gui::column({.width = Length::fill(), .spacing = 2}, std::move(lines));
}

std::string percent(float level, float lowest) {
    if (std::isnan(level)) level = lowest;
    return std::to_string(std::lround(std::clamp(level, lowest, 100.0f))) + " %";
}

// Why the rows have nothing to move by hand; empty when they have.
std::string no_slider_note(const AppState& state) {
    const Settings& s = state.settings;
    const bool ddc = s.dim_mode == DimMode::DdcCi;
    const bool automatic = ddc ? s.auto_ddc : s.auto_overlay;
    if (ddc && !s.ddc_warning_acknowledged) return "DDC/CI: confirm its warning in the settings";
    if (ddc && !state.ddc_available) return "Looking for DDC/CI monitors…";
    if (ddc && !*state.ddc_available) return "No DDC/CI monitor answers";
    if (automatic) return "Auto: follows the picture";
    return "";
}

}  // namespace

std::vector<PanelRow> panel_rows(const AppState& state) {
    const Settings& s = state.settings;
    const bool ddc = s.dim_mode == DimMode::DdcCi;
    const std::string note = no_slider_note(state);
    const float lowest = lowest_level(s);
    const PanelScale scale = ddc ? PanelScale::Brightness : PanelScale::OverlayOpacity;

    if (s.same_level || state.displays.empty()) {
        PanelRow row;
        row.name = panel_all_monitors;
        row.scale = scale;
        row.level = state.paused ? "Paused" : dimming_status(s, false).level;
        row.note = note;
        if (note.empty()) {
            row.slider = ddc ? s.ddc_brightness : s.overlay_opacity;
            row.lowest = lowest;
            row.minimum_marked = ddc && s.below_minimum;
        }
        return {row};
    }
    // Auto's range, or the pause.
    const std::string shared_level = dimming_status(s, state.paused).level;
    std::vector<PanelRow> rows;
    for (const DisplayInfo& d : state.displays) {
        PanelRow row;
        row.name = d.name;
        row.key = d.key;
        row.scale = scale;
        const MonitorLevel own = monitor_level(s, d.key);
        const float level = ddc ? own.ddc_brightness : own.overlay_opacity;
        row.level = levels_per_monitor(s) && !state.paused ? percent(level, lowest) : shared_level;
        row.note = note;
        // In DDC/CI a monitor without it is dimmed only where the overlay goes on below the
        // minimum.
        if (row.note.empty() && ddc && !s.below_minimum && !d.ddc()) row.note = "No DDC/CI";
        if (row.note.empty()) {
            row.slider = level;
            row.lowest = lowest;
            row.minimum_marked = ddc && s.below_minimum && d.ddc();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

gui::Size panel_size_for(const AppState& state) {
    const std::vector<PanelRow> rows = panel_rows(state);
    // A row: its name and level, the slider (or its note) and the gap to the next.
    const float row = gui::line_height(style::small_size) + 2.0f + gui::slider_height + 8.0f;
    const float height = panel_size.height + row * static_cast<float>(rows.size() - 1);
    return {panel_size.width, std::ceil(height)};
}

gui::View<Message> panel_view(const AppState& state) {
    gui::View<Message> v;
    On& on = v.handlers;
    const Settings& s = state.settings;
    const bool ddc = s.dim_mode == DimMode::DdcCi;

    std::vector<Element> content{
        small_text(ddc ? "DDC/CI brightness" : "Overlay opacity", style::grey)};
    for (const PanelRow& r : panel_rows(state)) content.push_back(level_row(on, r));
    content.push_back(gui::gap(4));
    content.push_back(gui::column(
        {.width = Length::fill(), .spacing = 2},
        {gui::row({.width = Length::fill(), .spacing = 8, .align_y = Align::Center},
                  {on.checkbox(s.blue_light_enabled, 16,
                               [](bool v) { return Message{msg::BlueLightToggled{v}}; }),
                   small_text(panel_warmth_label), gui::spring(),
                   small_text(value_label("{} %", s.warmth_intensity))}),
         gui::named(on.slider(s.warmth_intensity,
                              [](float v) { return Message{msg::WarmthIntensityChanged{v}}; }),
                    panel_warmth_label)}));
    content.push_back(gui::spring());
    content.push_back(
        gui::row({.width = Length::fill(), .spacing = 10},
                 {on.button(state.paused ? panel_resume_label : panel_pause_label,
                            gui::ButtonStyle::Secondary, msg::PauseToggled{false}, Length::fill()),
                  on.button(panel_settings_label, gui::ButtonStyle::Secondary,
                            msg::ShowMainWindow{}, Length::fill())}));
    v.root = gui::column(
        {.width = Length::fill(), .height = Length::fill(), .padding = 16, .spacing = 8},
        std::move(content));
    return v;
}
