// One frame of the main window without the platform: view, layout and the draw list, with
// the fixed-width fake font standing in for GDI's measurements.
#include <benchmark/benchmark.h>

#include "gui/input.h"
#include "gui/paint.h"
#include "support/fixed_width_font.h"
#include "ui/style.h"
#include "ui/view.h"

namespace {

AppState state_for(Page page) {
    AppState s;
    s.ddc_available = page == Page::Ddc;
    s.settings.dim_mode = page == Page::Overlay ? DimMode::Overlay : DimMode::DdcCi;
    s.settings.ddc_warning_acknowledged = page != Page::DdcWarning;
    s.settings.overlay_opacity = 30;
    return s;
}

void BM_Frame(benchmark::State& bench, Page page) {
    const FixedWidthFont font;
    const gui::Theme theme = style::dark_theme();
    const AppState state = state_for(page);
    gui::Interaction interaction;
    interaction.pointer = gui::Point{316, 475};  // over "Donate": the tooltip is drawn too
    for (auto _ : bench) {
        const gui::Element root = view(state).root;
        const gui::LayoutNode layout = gui::layout(root, {360, 560}, font, theme.default_text_size);
        const gui::DrawList list = gui::paint(root, layout, interaction, theme, {360, 560}, font);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_Input(benchmark::State& bench) {
    const FixedWidthFont font;
    const AppState state = state_for(Page::Overlay);
    const gui::Element root = view(state).root;
    const gui::LayoutNode layout = gui::layout(root, {360, 560}, font, 16);
    const auto controls = gui::collect_controls(root, layout);
    gui::Interaction interaction;
    float x = 40;
    for (auto _ : bench) {
        x = x > 320 ? 40 : x + 1;
        auto reaction = gui::handle_event(interaction, gui::PointerMoved{{x, 270}}, controls);
        benchmark::DoNotOptimize(reaction);
    }
}

}  // namespace

// The DDC/CI page scrolled to its end: every operation moved up, and the scroll indicator.
void BM_FrameScrolled(benchmark::State& bench) {
    const FixedWidthFont font;
    const gui::Theme theme = style::dark_theme();
    const AppState state = state_for(Page::Ddc);
    gui::Interaction interaction;
    interaction.pointer = gui::Point{316, 530};  // over "Donate" once scrolled
    interaction.scroll = 1000;                   // clamped to the end by the first fit
    for (auto _ : bench) {
        const gui::Element root = view(state).root;
        const gui::LayoutNode layout = gui::layout(root, {360, 560}, font, theme.default_text_size);
        gui::fit_scroll(interaction, {560, gui::content_height(layout)});
        const gui::DrawList list = gui::paint(root, layout, interaction, theme, {360, 560}, font);
        benchmark::DoNotOptimize(list.data());
    }
}

BENCHMARK_CAPTURE(BM_Frame, overlay, Page::Overlay);
BENCHMARK_CAPTURE(BM_Frame, ddc_warning, Page::DdcWarning);
BENCHMARK_CAPTURE(BM_Frame, ddc, Page::Ddc);
BENCHMARK(BM_FrameScrolled);
BENCHMARK(BM_Input);
