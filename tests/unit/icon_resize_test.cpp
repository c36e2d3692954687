#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "desktop/app_icon.h"

namespace {

using Pixel = std::array<std::uint8_t, 4>;

RgbaImage image_of(int width, int height, const std::function<Pixel(int, int)>& at) {
    RgbaImage image{width, height,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel p = at(x, y);
            std::copy(p.begin(), p.end(), image.pixels.begin() + (y * width + x) * 4);
        }
    }
    return image;
}

Pixel pixel(const RgbaImage& image, int x, int y) {
    const auto* p = &image.pixels[static_cast<std::size_t>(y * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The icon sizes Windows asks for between 100 % and 300 % scaling.
constexpr int icon_sizes[] = {16, 20, 24, 32, 40, 48, 64, 96};

}  // namespace

TEST(IconResize, SameSizeIsAnExactCopy) {
    const RgbaImage source = image_of(9, 9, [](int x, int y) {
        return Pixel{static_cast<std::uint8_t>(x * 28), static_cast<std::uint8_t>(y * 28),
                     static_cast<std::uint8_t>((x + y) * 14),
                     static_cast<std::uint8_t>(255 - x * y * 3)};
    });
    EXPECT_EQ(resize_rgba(source, 9, 9).pixels, source.pixels);
}

TEST(IconResize, FlatColourStaysFlatAtEverySize) {
    const RgbaImage source = image_of(256, 256, [](int, int) {
        return Pixel{0xFF, 0xC4, 0x4D, 200};
    });
    for (int size : icon_sizes) {
        const RgbaImage out = resize_rgba(source, size, size);
        ASSERT_EQ(out.width, size);
        ASSERT_EQ(out.height, size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                ASSERT_EQ(pixel(out, x, y), (Pixel{0xFF, 0xC4, 0x4D, 200}))
                    << size << " " << x << "," << y;
            }
        }
    }
}

TEST(IconResize, TransparentPixelsLendNoColour) {
    // Opaque red beside fully transparent green: where the two meet, the result fades in alpha
    // but stays red (a filter over straight colour would turn the seam brownish green).
    const RgbaImage source = image_of(256, 256, [](int x, int) {
        return x < 128 ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 0};
    });
    const RgbaImage out = resize_rgba(source, 20, 20);
    bool saw_partial = false;
    for (int x = 0; x < 20; ++x) {
        const Pixel p = pixel(out, x, 10);
        if (p[3] == 0) {
            EXPECT_EQ(p, (Pixel{0, 0, 0, 0})) << x;
            continue;
        }
        saw_partial |= p[3] < 255;
        EXPECT_EQ(p[0], 255) << x;
        EXPECT_EQ(p[1], 0) << x;
    }
    EXPECT_TRUE(saw_partial);
}

TEST(IconResize, FineDetailIsAveragedNotPicked) {
    // A one-pixel checkerboard has no detail that survives at 16 px: a good filter gives an
    // even grey, picking single pixels would give black or white.
    const RgbaImage source = image_of(256, 256, [](int x, int y) {
        const std::uint8_t v = (x + y) % 2 ? 255 : 0;
        return Pixel{v, v, v, 255};
    });
    for (int size : icon_sizes) {
        const RgbaImage out = resize_rgba(source, size, size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                ASSERT_NEAR(pixel(out, x, y)[0], 128, 3) << size << " " << x << "," << y;
            }
        }
    }
}

TEST(IconResize, HardEdgeStaysSharp) {
    // Black | white at the middle of 256 px: at 16 px the change takes at most two pixels and
    // the pixels away from it keep their full value.
    const RgbaImage source = image_of(256, 256, [](int x, int) {
        const std::uint8_t v = x < 128 ? 0 : 255;
        return Pixel{v, v, v, 255};
    });
    const RgbaImage out = resize_rgba(source, 16, 16);
    for (int x = 0; x < 16; ++x) {
        const int v = pixel(out, x, 8)[0];
        if (x <= 5) {
            EXPECT_EQ(v, 0) << x;
        }
        if (x >= 10) {
            EXPECT_EQ(v, 255) << x;
        }
    }
    EXPECT_LT(pixel(out, 7, 8)[0], 64);
    EXPECT_GT(pixel(out, 8, 8)[0], 191);
}

TEST(IconResize, UnusableSizesGiveNothing) {
    const RgbaImage source = image_of(4, 4, [](int, int) { return Pixel{1, 2, 3, 4}; });
    EXPECT_TRUE(resize_rgba(source, 0, 16).pixels.empty());
    EXPECT_TRUE(resize_rgba(source, 16, -1).pixels.empty());
    EXPECT_TRUE(resize_rgba(RgbaImage{}, 16, 16).pixels.empty());
    RgbaImage short_buffer = source;
    short_buffer.pixels.pop_back();
    EXPECT_TRUE(resize_rgba(short_buffer, 2, 2).pixels.empty());
}

TEST(IconResize, GrowsAndShrinksEachAxisOnItsOwn) {
    const RgbaImage source = image_of(8, 2, [](int x, int) {
        return x < 4 ? Pixel{0, 0, 255, 255} : Pixel{255, 255, 0, 255};
    });
    const RgbaImage out = resize_rgba(source, 4, 6);
    ASSERT_EQ(out.pixels.size(), 4u * 6u * 4u);
    EXPECT_EQ(pixel(out, 0, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixel(out, 3, 5), (Pixel{255, 255, 0, 255}));
}
