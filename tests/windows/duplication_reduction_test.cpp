// The reduction of a picture on the graphics device, fed with textures made here. Under Wine,
// Direct3D 11 runs on the processor, with the rounding of its own mip generation.
#include <windows.h>

#include <d3d11.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/handles_win32.h"
#include "engine/gpu_mean_win32.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> texels;  // BGRA, rows packed
};

Picture paint(int width, int height, const std::function<Rgb(int, int)>& colour_at) {
    Picture p{width, height,
              std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour_at(x, y);
            std::uint8_t* t = &p.texels[(static_cast<std::size_t>(y) * width + x) * 4];
            t[0] = c.blue;
            t[1] = c.green;
            t[2] = c.red;
            t[3] = 255;
        }
    }
    return p;
}

Picture uniform(int width, int height, Rgb c) {
    return paint(width, height, [c](int, int) { return c; });
}

Picture left_black_right_white(int width, int height) {
    return paint(width, height, [width](int x, int) {
        return x < width / 2 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    });
}

Picture top_black_bottom_white(int width, int height) {
    return paint(width, height, [height](int, int y) {
        return y < height / 2 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    });
}

// The mean of box of the picture, in the processor.
ColorMean exact_mean(const Picture& p, const SurfaceBox& box) {
    const std::uint8_t* corner =
        p.texels.data() + (static_cast<std::size_t>(box.top) * p.width + box.left) * 4;
    return mean_from_level(sum_bgra(corner, box.width(), box.height(), p.width * 4u),
                           plan_reduction(box.width(), box.height(), 0), box.width(), box.height());
}

SurfaceBox whole(const Picture& p) {
    return {0, 0, p.width, p.height};
}

std::string describe(ColorMean m) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", m.red, m.green, m.blue);
    return text;
}

class GpuReduction : public testing::Test {
  protected:
    void SetUp() override {
        const HRESULT made =
            D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                              D3D11_SDK_VERSION, &device_, nullptr, &context_);
        ASSERT_TRUE(SUCCEEDED(made)) << std::hex << made;
        ASSERT_TRUE(GpuMean::supported(device_.Get()));
        mean_ = std::make_unique<GpuMean>(device_.Get(), context_.Get());
    }

    ComPtr<ID3D11Texture2D> upload(const Picture& p) {
        D3D11_TEXTURE2D_DESC desc{};
        desc.Width = static_cast<UINT>(p.width);
        desc.Height = static_cast<UINT>(p.height);
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        const D3D11_SUBRESOURCE_DATA data{p.texels.data(), static_cast<UINT>(p.width * 4), 0};
        ComPtr<ID3D11Texture2D> texture;
        EXPECT_TRUE(SUCCEEDED(device_->CreateTexture2D(&desc, &data, &texture)));
        return texture;
    }

    // Reduces box of the picture on the device (with the levels given, or as many as the
    // device is trusted with) and expects the mean within one step per channel.
    void expect_mean(const Picture& p, const SurfaceBox& box, int levels = -1) {
        const ComPtr<ID3D11Texture2D> texture = upload(p);
        ASSERT_TRUE(texture);
        const std::optional<ColorMean> got =
            levels < 0 ? mean_->mean(texture.Get(), box)
                       : mean_->mean_with_levels(texture.Get(), box, levels);
        ASSERT_TRUE(got.has_value());
        const ColorMean exact = exact_mean(p, box);
        const Rgb a = to_rgb(*got);
        const Rgb b = to_rgb(exact);
        const std::string why = describe(*got) + " against " + describe(exact);
        EXPECT_LE(std::abs(a.red - b.red), 1) << why;
        EXPECT_LE(std::abs(a.green - b.green), 1) << why;
        EXPECT_LE(std::abs(a.blue - b.blue), 1) << why;
    }

    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    std::unique_ptr<GpuMean> mean_;
};

}  // namespace

TEST_F(GpuReduction, HalvesAndUniformColoursAtScreenSizesGiveTheMean) {
    const int sizes[][2] = {{1366, 768}, {1920, 1080}, {1365, 767}};
    const Rgb colours[] = {{0, 0, 0}, {255, 255, 255}, {200, 100, 51}, {1, 254, 128}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        const Picture halves[] = {left_black_right_white(size[0], size[1]),
                                  top_black_bottom_white(size[0], size[1])};
        for (const Picture& p : halves) expect_mean(p, whole(p));
        for (Rgb c : colours) expect_mean(uniform(size[0], size[1], c), {0, 0, size[0], size[1]});
    }
}

TEST_F(GpuReduction, SidesThatAreNotPowersOfTwoWeighEveryTexelAlike) {
    // 1366 columns are odd after one halving, 1080 rows after three: a mip chain of the bare
    // picture would drop or misweight the edge texels there. Padded, the texels at the edge
    // are means of the colour and black in proportions of 1/64; a colour of multiples of 64
    // keeps every one of them a whole step, so no rounding enters and the mean must be exact.
    const Rgb colour{192, 128, 64};
    const int sizes[][2] = {{1366, 768}, {1920, 1080}};
    for (const auto& size : sizes) {
        const ComPtr<ID3D11Texture2D> texture = upload(uniform(size[0], size[1], colour));
        for (int levels : {1, 4, 6}) {
            SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + ", levels " +
                         std::to_string(levels));
            const std::optional<ColorMean> got =
                mean_->mean_with_levels(texture.Get(), {0, 0, size[0], size[1]}, levels);
            ASSERT_TRUE(got.has_value());
            EXPECT_NEAR(got->red, 192.0, 1e-6);
            EXPECT_NEAR(got->green, 128.0, 1e-6);
            EXPECT_NEAR(got->blue, 64.0, 1e-6);
        }
    }
}

TEST_F(GpuReduction, BusyPictureGivesTheMeanWithTheLevelsTheDeviceIsTrustedWith) {
    std::printf("mip generation gains %.3f steps per level; %d levels trusted\n",
                mean_->gain_per_level(), mean_->trusted_levels());
    const int sizes[][2] = {{1366, 768}, {1920, 1080}};
    for (const auto& size : sizes) {
        const Picture p{size[0], size[1], noise_pattern(size[0], size[1])};
        expect_mean(p, whole(p));
    }
}

TEST_F(GpuReduction, OnlyTheBoxIsAveraged) {
    // A white corner in black; boxes on it, beside it and across it, as a turned screen asks.
    const Picture p = paint(1920, 1080, [](int x, int y) {
        return x >= 554 && y >= 312 ? Rgb{255, 255, 255} : Rgb{};
    });
    expect_mean(p, {554, 312, 1920, 1080});
    expect_mean(p, {0, 0, 554, 1080});
    expect_mean(p, {0, 0, 1366, 768});
}

TEST_F(GpuReduction, ASmallerPictureAfterALargerOneLeavesNoTraceInThePadding) {
    // 1366 and 1360 wide pad to the same texture; the columns the second one leaves out held
    // white from the first.
    expect_mean(uniform(1366, 768, {255, 255, 255}), {0, 0, 1366, 768}, 6);
    expect_mean(uniform(1360, 768, {0, 0, 0}), {0, 0, 1360, 768}, 6);
    expect_mean(uniform(1366, 768, {255, 255, 255}), {0, 0, 1366, 768}, 6);
}
