#include "engine/gpu_mean_win32.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr DXGI_FORMAT texel_format = DXGI_FORMAT_B8G8R8A8_UNORM;
// A 16384-texel side halves 14 times down to one texel.
constexpr int most_levels = 14;
constexpr int pattern_side = 256;

}  // namespace

GpuMean::GpuMean(ID3D11Device* device, ID3D11DeviceContext* context)
    : device_(device), context_(context) {}

bool GpuMean::supported(ID3D11Device* device) {
    UINT support = 0;
    if (FAILED(device->CheckFormatSupport(texel_format, &support))) return false;
    const UINT needed = D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_RENDER_TARGET |
                        D3D11_FORMAT_SUPPORT_MIP_AUTOGEN;
    return (support & needed) == needed;
}

bool GpuMean::prepare(const ReductionPlan& plan, int width, int height) {
    if (plan != plan_ || !chain_ || !staging_) {
        plan_ = {-1, 0, 0, 0, 0};
        chain_.Reset();
        chain_view_.Reset();
        chain_top_.Reset();
        staging_.Reset();

        D3D11_TEXTURE2D_DESC desc{};
        desc.Width = static_cast<UINT>(plan.padded_width);
        desc.Height = static_cast<UINT>(plan.padded_height);
        desc.MipLevels = static_cast<UINT>(plan.levels + 1);
        desc.ArraySize = 1;
        desc.Format = texel_format;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
        desc.MiscFlags = plan.levels > 0 ? D3D11_RESOURCE_MISC_GENERATE_MIPS : 0;
        if (FAILED(device_->CreateTexture2D(&desc, nullptr, &chain_))) return false;
        if (FAILED(device_->CreateShaderResourceView(chain_.Get(), nullptr, &chain_view_)))
            return false;
        D3D11_RENDER_TARGET_VIEW_DESC top_desc{};
        top_desc.Format = texel_format;
        top_desc.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
        top_desc.Texture2D.MipSlice = 0;
        if (FAILED(device_->CreateRenderTargetView(chain_.Get(), &top_desc, &chain_top_)))
            return false;

        D3D11_TEXTURE2D_DESC read_desc{};
        read_desc.Width = static_cast<UINT>(plan.read_width);
        read_desc.Height = static_cast<UINT>(plan.read_height);
        read_desc.MipLevels = 1;
        read_desc.ArraySize = 1;
        read_desc.Format = texel_format;
        read_desc.SampleDesc.Count = 1;
        read_desc.Usage = D3D11_USAGE_STAGING;
        read_desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        if (FAILED(device_->CreateTexture2D(&read_desc, nullptr, &staging_))) return false;
        plan_ = plan;
        copied_width_ = copied_height_ = 0;
    }
    if (width != copied_width_ || height != copied_height_) {
        // The padding stays black from here on: the copies write only the picture's corner of
        // level 0, and mip generation writes only the levels below it.
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        context_->ClearRenderTargetView(chain_top_.Get(), black);
        copied_width_ = width;
        copied_height_ = height;
    }
    return true;
}

std::optional<ColorMean> GpuMean::mean_with_levels(ID3D11Texture2D* source, const SurfaceBox& box,
                                                   int levels) {
    if (box.width() <= 0 || box.height() <= 0) return std::nullopt;
    const ReductionPlan plan =
        plan_reduction(box.width(), box.height(), std::clamp(levels, 0, most_levels));
    if (!prepare(plan, box.width(), box.height())) return std::nullopt;

    const D3D11_BOX from{static_cast<UINT>(box.left),  static_cast<UINT>(box.top),    0,
                         static_cast<UINT>(box.right), static_cast<UINT>(box.bottom), 1};
    context_->CopySubresourceRegion(chain_.Get(), 0, 0, 0, 0, source, 0, &from);
    if (plan.levels > 0) context_->GenerateMips(chain_view_.Get());
    context_->CopySubresourceRegion(staging_.Get(), 0, 0, 0, 0, chain_.Get(),
                                    static_cast<UINT>(plan.levels), nullptr);

    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(context_->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return std::nullopt;
    const ChannelTotals sums = sum_bgra(static_cast<const std::uint8_t*>(mapped.pData),
                                        plan.read_width, plan.read_height, mapped.RowPitch);
    context_->Unmap(staging_.Get(), 0);
    return mean_from_level(sums, plan, box.width(), box.height());
}

std::optional<ColorMean> GpuMean::mean(ID3D11Texture2D* source, const SurfaceBox& box) {
    const int levels = levels_for(box.width(), box.height(), trusted_levels());
    return mean_with_levels(source, box, levels);
}

void GpuMean::measure() {
    measured_ = true;
    gain_per_level_ = std::nan("");
    const std::vector<std::uint8_t> pattern = noise_pattern(pattern_side, pattern_side);
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = pattern_side;
    desc.Height = pattern_side;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = texel_format;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_IMMUTABLE;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA data{pattern.data(), pattern_side * 4, 0};
    ComPtr<ID3D11Texture2D> texture;
    if (SUCCEEDED(device_->CreateTexture2D(&desc, &data, &texture))) {
        const std::optional<ColorMean> halved =
            mean_with_levels(texture.Get(), {0, 0, pattern_side, pattern_side}, 1);
        if (halved) {
            const ChannelTotals sums =
                sum_bgra(pattern.data(), pattern_side, pattern_side, pattern_side * 4);
            const ColorMean exact = mean_from_level(
                sums, plan_reduction(pattern_side, pattern_side, 0), pattern_side, pattern_side);
            // The channel that gains most speaks for all.
            const double gains[] = {halved->red - exact.red, halved->green - exact.green,
                                    halved->blue - exact.blue};
            gain_per_level_ =
                *std::max_element(std::begin(gains), std::end(gains),
                                  [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        }
    }
    trusted_levels_ = ::trusted_levels(gain_per_level_, most_levels);
}

double GpuMean::gain_per_level() {
    if (!measured_) measure();
    return gain_per_level_;
}

int GpuMean::trusted_levels() {
    if (!measured_) measure();
    return trusted_levels_;
}
