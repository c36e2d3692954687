// What a frame costs on top while a screen reader is connected: the description of every
// control and its comparison with the last one (the events to raise).
#include <benchmark/benchmark.h>

#include "gui/accessibility.h"
#include "support/fixed_width_font.h"
#include "ui/style.h"
#include "ui/view.h"

namespace {

void BM_DescribeAndCompare(benchmark::State& bench) {
    const FixedWidthFont font;
    AppState state;
    state.ddc_available = true;
    state.settings.dim_mode = DimMode::DdcCi;
    state.settings.ddc_warning_acknowledged = true;  // the DDC/CI page: the most controls
    const gui::Element root = view(state).root;
    const gui::LayoutNode layout = gui::layout(root, {360, 560}, font, style::default_text_size);
    gui::AccessibleState before{gui::describe_controls(root, layout), 0};
    for (auto _ : bench) {
        gui::AccessibleState now{gui::describe_controls(root, layout), 0};
        const gui::AccessibleChanges changes = gui::compare(before, now);
        benchmark::DoNotOptimize(changes);
        before = std::move(now);
    }
}

}  // namespace

BENCHMARK(BM_DescribeAndCompare);
