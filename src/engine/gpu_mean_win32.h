#pragma once
// Averaging a BGRA texture on a Direct3D 11 device with mip generation; the reasons for its
// shape are beside the arithmetic it uses, in frame_reduction.h.

#include <d3d11.h>

#include <optional>

#include "base/handles_win32.h"
#include "engine/frame_reduction.h"

class GpuMean {
  public:
    GpuMean(ID3D11Device* device, ID3D11DeviceContext* context);

    // Whether the device can render to and generate mips of 8-bit BGRA textures.
    [[nodiscard]] static bool supported(ID3D11Device* device);

    // The mean colour of `box` of level 0 of `source` (a BGRA texture), halved on the device as
    // many times as it is trusted with. Nothing when the device fails.
    [[nodiscard]] std::optional<ColorMean> mean(ID3D11Texture2D* source, const SurfaceBox& box);
    // The same, halved exactly `levels` times.
    [[nodiscard]] std::optional<ColorMean> mean_with_levels(ID3D11Texture2D* source,
                                                            const SurfaceBox& box, int levels);

    // The device's gain per level on a noise pattern, in steps, and the levels it is trusted
    // with; measured once, on first use.
    [[nodiscard]] double gain_per_level();
    [[nodiscard]] int trusted_levels();

  private:
    void measure();
    bool prepare(const ReductionPlan& plan, int width, int height);

    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;

    // Kept from one reduction to the next; made again when the plan changes.
    ReductionPlan plan_{-1, 0, 0, 0, 0};
    ComPtr<ID3D11Texture2D> chain_;
    ComPtr<ID3D11ShaderResourceView> chain_view_;
    ComPtr<ID3D11RenderTargetView> chain_top_;
    // The picture size last copied in: a smaller one leaves texels of it in the padding.
    int copied_width_ = 0;
    int copied_height_ = 0;
    ComPtr<ID3D11Texture2D> staging_;

    bool measured_ = false;
    double gain_per_level_ = 0.0;
    int trusted_levels_ = 0;
};
