#include "ui/panel_view.h"

#include <utility>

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

Element level_row(On& on, const PanelRow& r) {
    std::vector<Element> lines{gui::row({.width = Length::fill(), .align_y = Align::Center},
                                        {small_text(r.name), gui::spring(), small_text(r.level)})};
    if (r.slider) {
        const PanelScale scale = r.scale;
        lines.push_back(gui::named(on.slider(*r.slider,
                                             [scale](float v) -> Message {
                                                 if (scale == PanelScale::Brightness) {
                                                     return msg::DdcBrightnessChanged{v};
                                                 }
                                                 return msg::OverlayOpacityChanged{v};
                                             }),
                                   r.name));
    } else {
        lines.push_back(gui::text(r.note, {.size = style::hint_size, .color = style::grey}));
    }
    return gui::column({.width = Length::fill(), .spacing = 2}, std::move(lines));
}

}  // namespace

std::vector<PanelRow> panel_rows(const AppState& state) {
    const Settings& s = state.settings;
    const DimmingStatus status = dimming_status(s);
    PanelRow row;
    row.name = panel_all_monitors;
    const bool ddc = s.dim_mode == DimMode::DdcCi;
    row.scale = ddc ? PanelScale::Brightness : PanelScale::OverlayOpacity;
    row.level = s.paused ? "Paused" : status.level;
    const bool automatic = ddc ? s.auto_ddc : s.auto_overlay;
    if (ddc && !s.ddc_warning_acknowledged) {
        row.note = "DDC/CI: confirm its warning in the settings";
    } else if (ddc && !state.ddc_available) {
        row.note = "Looking for DDC/CI monitors…";
    } else if (ddc && !*state.ddc_available) {
        row.note = "No DDC/CI monitor answers";
    } else if (automatic) {
        row.note = "Auto: follows the picture";
    } else {
        row.slider = ddc ? s.ddc_brightness : s.overlay_opacity;
    }
    return {row};
}

gui::View<Message> panel_view(const AppState& state) {
    gui::View<Message> v;
    On& on = v.handlers;
    const Settings& s = state.settings;
    const bool ddc = s.dim_mode == DimMode::DdcCi;

    std::vector<Element> content{small_text(ddc ? "DDC/CI brightness" : "Overlay opacity",
                                            style::grey)};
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
    content.push_back(gui::row(
        {.width = Length::fill(), .spacing = 10},
        {on.button(s.paused ? panel_resume_label : panel_pause_label, gui::ButtonStyle::Secondary,
                   msg::PauseToggled{false}, Length::fill()),
         on.button(panel_settings_label, gui::ButtonStyle::Secondary, msg::ShowMainWindow{},
                   Length::fill())}));
    v.root = gui::column(
        {.width = Length::fill(), .height = Length::fill(), .padding = 16, .spacing = 8},
        std::move(content));
    return v;
}
