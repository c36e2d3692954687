// Figures for the duplication path, printed: run under Wine (or Windows) as
//   bench_gpu_reduction.exe [repetitions]
// - one reduction of a 1920 x 1080 picture on the graphics device, at the depth the device is
//   trusted with and at the depth a device that rounds to the nearest step gets;
// - the duplication sampler where the system refuses the duplication: its first sample (which
//   makes a device and asks) and every later one (which only hands over to the fall-back);
// - for scale, one plain GDI copy of the screen into memory.
// Times are medians of the repetitions, in milliseconds.
#include <windows.h>

#include <d3d11.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/handles_win32.h"
#include "engine/duplication_sampler.h"
#include "engine/gpu_mean_win32.h"

namespace {

double median_ms(int repetitions, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double working_set_mb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize / (1024.0 * 1024.0);
}

double peak_working_set_mb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize / (1024.0 * 1024.0);
}

class GreyReader final : public PictureReader {
  public:
    Reading read(int, int) override { return {{128.0f, 128.0f, 128.0f}}; }
};

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    constexpr int width = 1920, height = 1080;
    std::printf("working set at start: %.1f MB\n", working_set_mb());

    // The sampler as the engine would build it. The duplication is asked for on the watch's
    // own thread; the first reading only starts it.
    auto sampler = make_duplication_reader(std::make_unique<GreyReader>(), NewsWhen::LevelChanges);
    const auto first_start = std::chrono::steady_clock::now();
    (void)sampler->read(width, height);
    const double first =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first_start)
            .count();
    const auto* duplication = dynamic_cast<const DuplicationReader*>(sampler.get());
    for (int i = 0;
         i < 500 && duplication && duplication->path() == DuplicationReader::Path::FallbackForNow;
         ++i) {
        Sleep(10);
        (void)sampler->read(width, height);
    }
    const bool refused =
        duplication && duplication->path() == DuplicationReader::Path::FallbackForGood;
    std::printf("duplication: %s\n", refused ? "refused for good" : "offered");
    std::printf("  first reading (starts the watch): %.2f ms\n", first);
    const double later = median_ms(1000, [&] { (void)sampler->read(width, height); }) * 1000.0;
    std::printf("  each later sample, fall-back excluded: %.3f us\n", later);
    std::printf("  working set after the first sample: %.1f MB (peak %.1f MB)\n", working_set_mb(),
                peak_working_set_mb());
    sampler.reset();

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    const auto made_start = std::chrono::steady_clock::now();
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                 D3D11_SDK_VERSION, &device, nullptr, &context))) {
        std::printf("no Direct3D 11 device\n");
        return 1;
    }
    std::printf("device made in %.2f ms\n", std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - made_start)
                                                .count());

    const std::vector<std::uint8_t> picture = noise_pattern(width, height);
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA data{picture.data(), width * 4, 0};
    ComPtr<ID3D11Texture2D> frame;
    device->CreateTexture2D(&desc, &data, &frame);

    GpuMean mean(device.Get(), context.Get());
    const auto measure_start = std::chrono::steady_clock::now();
    const double gain = mean.gain_per_level();
    std::printf(
        "rounding measured in %.2f ms: %.3f steps per level, %d levels trusted\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - measure_start)
            .count(),
        gain, mean.trusted_levels());

    const SurfaceBox box{0, 0, width, height};
    const int trusted = levels_for(width, height, mean.trusted_levels());
    for (int levels : {trusted, 6}) {
        const ReductionPlan plan = plan_reduction(width, height, levels);
        (void)mean.mean_with_levels(frame.Get(), box, levels);  // textures made outside the figure
        const double whole =
            median_ms(repetitions, [&] { (void)mean.mean_with_levels(frame.Get(), box, levels); });
        std::printf("one reduction of %dx%d, %d levels, %dx%d read back: %.2f ms\n", width, height,
                    levels, plan.read_width, plan.read_height, whole);
    }
    std::printf("working set with the device: %.1f MB (peak %.1f MB)\n", working_set_mb(),
                peak_working_set_mb());

    // For scale: the screen copied into memory through GDI.
    {
        const WindowDc screen(nullptr);
        const UniqueDc memory(CreateCompatibleDC(screen.get()));
        BITMAPINFO info = top_down_bgrx_info(width, height);
        void* bits = nullptr;
        const UniqueBitmap bitmap(
            CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        const Selection selected(memory.get(), bitmap.get());
        const double gdi = median_ms(repetitions, [&] {
            BitBlt(memory.get(), 0, 0, width, height, screen.get(), 0, 0, SRCCOPY);
            GdiFlush();
            (void)sum_bgra(static_cast<const std::uint8_t*>(bits), width, height, width * 4u);
        });
        std::printf("for scale, one GDI copy of the screen with its sum: %.2f ms\n", gdi);
    }
    return 0;
}
