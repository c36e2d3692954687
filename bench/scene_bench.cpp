// Averaging a captured picture: it must run at the speed of memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "engine/overlay_capture.h"
#include "engine/pixel_average.h"

namespace {

std::vector<std::uint8_t> picture(int width, int height) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + (i >> 11));
    return bytes;
}

void average(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto bytes = picture(width, height);
    const std::size_t pixels = bytes.size() / 4;
    for (auto _ : state) {
        ChannelSums sums;
        sums.add_bgrx(bytes.data(), pixels);
        benchmark::DoNotOptimize(sums.mean());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.counters["pixels"] = static_cast<double>(pixels);
}

// The same picture averaged band by band, as the screen reader does (256 KiB bands).
void average_in_bands(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto bytes = picture(width, height);
    const std::size_t band = (std::size_t{1} << 18) / 4;
    const std::size_t pixels = bytes.size() / 4;
    for (auto _ : state) {
        ChannelSums sums;
        for (std::size_t start = 0; start < pixels; start += band) {
            sums.add_bgrx(bytes.data() + start * 4, std::min(band, pixels - start));
        }
        benchmark::DoNotOptimize(sums.mean());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

// What the memory gives: reading the same bytes as 64-bit words and adding them up.
void read_only_baseline(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto bytes = picture(width, height);
    std::vector<std::uint64_t> words(bytes.size() / 8);
    std::memcpy(words.data(), bytes.data(), words.size() * 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::accumulate(words.begin(), words.end(), std::uint64_t{0}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

// Seeing past two shown dimming windows and the tint: the per-sample cost added by the mend.
class NullSurface final : public OverlaySurface {
  public:
    void show_with_alpha(std::uint8_t) override {}
    void hide() override {}
};

void see_past_overlays(benchmark::State& state) {
    CapturedOverlays overlays;
    auto manual = overlays.track(std::make_unique<NullSurface>(), OverlayKind::Dimming, true);
    auto automatic = overlays.track(std::make_unique<NullSurface>(), OverlayKind::Dimming, true);
    auto warmth = overlays.track(std::make_unique<NullSurface>(), OverlayKind::Warmth, true);
    manual->show_with_alpha(60);
    automatic->show_with_alpha(102);
    warmth->show_with_alpha(7);
    float grey = 100.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(overlays.without_dimming({grey, grey, grey}));
        grey = grey > 200.0f ? 100.0f : grey + 1.0f;
    }
}

}  // namespace

BENCHMARK(average)->Args({3840, 2160})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(average_in_bands)->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(read_only_baseline)->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(see_past_overlays);
