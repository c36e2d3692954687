#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/pixel_average.h"
#include "engine/scene.h"

namespace {

// A picture of 32-bit pixels in memory order blue, green, red, unused.
struct Picture {
    std::vector<std::uint8_t> bytes;
    explicit Picture(std::size_t pixels) : bytes(pixels * 4) {}
    std::size_t pixels() const { return bytes.size() / 4; }
    void set(std::size_t i, Rgb c, std::uint8_t unused = 0) {
        bytes[i * 4 + 0] = c.blue;
        bytes[i * 4 + 1] = c.green;
        bytes[i * 4 + 2] = c.red;
        bytes[i * 4 + 3] = unused;
    }
    void fill(Rgb c, std::uint8_t unused = 0) {
        for (std::size_t i = 0; i < pixels(); ++i) set(i, c, unused);
    }
};

ColorMean mean_of(const Picture& p) {
    ChannelSums sums;
    sums.add_bgrx(p.bytes.data(), p.pixels());
    return sums.mean();
}

void expect_mean(ColorMean m, float red, float green, float blue, float within = 1e-4f) {
    EXPECT_NEAR(m.red, red, within);
    EXPECT_NEAR(m.green, green, within);
    EXPECT_NEAR(m.blue, blue, within);
}

}  // namespace

TEST(PixelAverage, UniformPicturesAverageToTheirColour) {
    // Sizes below, at and across the internal block of 65536 pixels, and a 4K screen where
    // sums of 255 would overflow 32 bits if kept there.
    const Rgb colours[] = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {100, 80, 45}, {1, 254, 7}};
    const std::size_t sizes[] = {1, 7, 65536, 65537, 200000, 3840u * 2160u};
    for (std::size_t size : sizes) {
        for (Rgb c : colours) {
            if (size == 3840u * 2160u && !(c == Rgb{255, 255, 255})) continue;
            SCOPED_TRACE(testing::Message() << size << " px of " << int(c.red) << ","
                                            << int(c.green) << "," << int(c.blue));
            Picture p(size);
            p.fill(c, 0xFF);  // the unused byte never counts
            const ColorMean m = mean_of(p);
            expect_mean(m, c.red, c.green, c.blue);
            EXPECT_EQ(to_rgb(m), c);
        }
    }
}

TEST(PixelAverage, HalfBlackHalfWhiteGivesTheMean) {
    const std::size_t width = 1920, height = 1080;
    Picture top_bottom(width * height);
    Picture left_right(width * height);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            top_bottom.set(y * width + x, y < height / 2 ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
            left_right.set(y * width + x, x < width / 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
        }
    }
    for (const Picture* p : {&top_bottom, &left_right}) {
        const ColorMean m = mean_of(*p);
        expect_mean(m, 127.5f, 127.5f, 127.5f);
        const Rgb c = to_rgb(m);
        EXPECT_NEAR(c.red, 127.5, 1.0);
        EXPECT_EQ(c.red, c.green);
        EXPECT_EQ(c.green, c.blue);
    }
}

TEST(PixelAverage, ChannelsStayApart) {
    // Each channel is summed on its own: a picture of pure red, green and blue thirds.
    Picture p(3 * 70000);
    for (std::size_t i = 0; i < p.pixels(); ++i) {
        p.set(i, i % 3 == 0 ? Rgb{255, 0, 0} : i % 3 == 1 ? Rgb{0, 255, 0} : Rgb{0, 0, 255});
    }
    expect_mean(mean_of(p), 85.0f, 85.0f, 85.0f);

    Picture gradient(256 * 300);
    for (std::size_t i = 0; i < gradient.pixels(); ++i) {
        const auto v = static_cast<std::uint8_t>(i % 256);
        gradient.set(i, {v, static_cast<std::uint8_t>(255 - v), 9});
    }
    expect_mean(mean_of(gradient), 127.5f, 127.5f, 9.0f);
}

TEST(PixelAverage, BandsAddedOneByOneEqualTheWholeAndAnyAlignmentWorks) {
    Picture p(100003);
    for (std::size_t i = 0; i < p.pixels(); ++i) {
        p.set(i, {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13),
                  static_cast<std::uint8_t>(i >> 3)});
    }
    ChannelSums whole;
    whole.add_bgrx(p.bytes.data(), p.pixels());
    ChannelSums bands;
    for (std::size_t start = 0; start < p.pixels(); start += 4099) {
        bands.add_bgrx(p.bytes.data() + start * 4, std::min<std::size_t>(4099, p.pixels() - start));
    }
    EXPECT_EQ(bands.red, whole.red);
    EXPECT_EQ(bands.green, whole.green);
    EXPECT_EQ(bands.blue, whole.blue);
    EXPECT_EQ(bands.pixels, whole.pixels);

    // The same pixels one byte off a word boundary.
    std::vector<std::uint8_t> shifted(p.bytes.size() + 1);
    std::copy(p.bytes.begin(), p.bytes.end(), shifted.begin() + 1);
    ChannelSums unaligned;
    unaligned.add_bgrx(shifted.data() + 1, p.pixels());
    EXPECT_EQ(unaligned.red, whole.red);
    EXPECT_EQ(unaligned.blue, whole.blue);
}

TEST(PixelAverage, TheFastAndThePortableSumsAgree) {
    // Odd lengths leave pixels over after the groups of four; offsets shift the alignment.
    Picture p(70001);
    for (std::size_t i = 0; i < p.pixels(); ++i) {
        p.set(i,
              {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i % 251),
               static_cast<std::uint8_t>(i * i)},
              static_cast<std::uint8_t>(i));
    }
    for (std::size_t offset : {0u, 1u, 3u}) {
        for (std::size_t count : {0u, 1u, 3u, 4u, 5u, 65536u, 69990u}) {
            ChannelSums fast;
            ChannelSums portable;
            pixel_average_detail::add_bgrx_vector(fast, p.bytes.data() + offset * 4, count);
            pixel_average_detail::add_bgrx_portable(portable, p.bytes.data() + offset * 4, count);
            EXPECT_EQ(fast.red, portable.red) << offset << " " << count;
            EXPECT_EQ(fast.green, portable.green) << offset << " " << count;
            EXPECT_EQ(fast.blue, portable.blue) << offset << " " << count;
        }
    }
    // And the portable sum against a sum written out by hand.
    std::uint64_t red = 0;
    for (std::size_t i = 0; i < p.pixels(); ++i) red += p.bytes[i * 4 + 2];
    ChannelSums portable;
    pixel_average_detail::add_bgrx_portable(portable, p.bytes.data(), p.pixels());
    EXPECT_EQ(portable.red, red);
}

TEST(PixelAverage, NothingAddedIsBlack) {
    ChannelSums sums;
    sums.add_bgrx(nullptr, 0);
    expect_mean(sums.mean(), 0, 0, 0);
}

TEST(ColorMean, RoundsToTheNearestStepLimitedToTheChannel) {
    EXPECT_EQ(to_rgb({127.5f, 127.49f, 0.5f}), (Rgb{128, 127, 1}));
    EXPECT_EQ(to_rgb({-3.0f, 255.4f, 300.0f}), (Rgb{0, 255, 255}));
    EXPECT_EQ(to_rgb({std::nanf(""), 0.0f, 0.0f}), (Rgb{0, 0, 0}));
}
