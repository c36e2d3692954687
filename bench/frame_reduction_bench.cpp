// The processor's part of one reduction: summing the level read back from the graphics device,
// at 1920 x 1080, for the depths the program picks (0 when a device cannot be trusted with any
// level, 1 under Wine, 6 on a device that rounds to the nearest step).
#include <benchmark/benchmark.h>

#include "engine/frame_reduction.h"

static void SumOfReadLevel(benchmark::State& state) {
    const ReductionPlan plan = plan_reduction(1920, 1080, static_cast<int>(state.range(0)));
    const std::vector<std::uint8_t> level = noise_pattern(plan.read_width, plan.read_height);
    for (auto _ : state) {
        const ChannelTotals sums =
            sum_bgra(level.data(), plan.read_width, plan.read_height, plan.read_width * 4u);
        benchmark::DoNotOptimize(mean_from_level(sums, plan, 1920, 1080));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(level.size()));
}
BENCHMARK(SumOfReadLevel)->Arg(0)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);
