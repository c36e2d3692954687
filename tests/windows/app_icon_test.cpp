#include <windows.h>

#include <gtest/gtest.h>

#include <array>

#include "desktop/app_icon.h"

namespace {

using Pixel = std::array<std::uint8_t, 4>;

Pixel pixel(const RgbaImage& image, int x, int y) {
    const auto* p = &image.pixels[static_cast<std::size_t>(y * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

RgbaImage decoded_app_icon() {
    auto decoded = decode_png(app_icon_png());
    EXPECT_TRUE(decoded.ok()) << decoded.error();
    return decoded.ok() ? std::move(decoded).value() : RgbaImage{};
}

// The icon drawn over a background of one colour, as the screen shows it.
std::vector<COLORREF> drawn_over(HICON icon, int size, COLORREF background) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const HBRUSH brush = CreateSolidBrush(background);
    const RECT all{0, 0, size, size};
    FillRect(dc, &all, brush);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

SIZE icon_size(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {0, 0};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

}  // namespace

TEST(AppIconImage, EmbeddedPngDecodesToASquareRgbaMark) {
    const auto bytes = app_icon_png();
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    const RgbaImage image = decoded_app_icon();
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.width, image.height);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height * 4);
    // Transparent around the rounded tile, opaque inside it, in RGBA order (indigo: blue the
    // largest channel).
    EXPECT_EQ(pixel(image, 0, 0)[3], 0);
    const Pixel tile = pixel(image, image.width / 8, image.height / 2);
    EXPECT_EQ(tile[3], 255);
    EXPECT_GT(tile[2], tile[0]);
}

TEST(AppIconImage, DecodingFailuresCarryTheDecodersError) {
    const std::uint8_t not_png[] = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3, 4, 5, 6, 7, 8};
    const auto bad = decode_png(not_png);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("HRESULT 0x"), std::string::npos) << bad.error();

    const auto bytes = app_icon_png();
    const std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
    for (const auto& failed : {decode_png(truncated), decode_png({})}) {
        ASSERT_FALSE(failed.ok());
        EXPECT_NE(failed.error(), "");
    }
}

// The imaging library serves the one decoding at start: it goes with the decoder, after a
// good image and a bad one alike, rather than staying loaded for the life of the process.
TEST(AppIconImage, DecodingLetsTheImagingLibraryGo) {
    const auto icon = app_icon_png();
    const std::uint8_t not_png[] = {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<std::uint8_t> truncated(icon.begin(), icon.begin() + icon.size() / 2);
    const struct {
        const char* name;
        std::span<const std::uint8_t> bytes;
        bool decodes;
    } cases[] = {{"the icon", icon, true},
                 {"not a PNG", not_png, false},
                 {"a truncated PNG", truncated, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_png(c.bytes).ok(), c.decodes);
        EXPECT_EQ(GetModuleHandleW(L"windowscodecs.dll"), nullptr);
    }
}

TEST(AppIconImage, IconsKeepPerPixelAlphaOnLightAndDarkBackgrounds) {
    const AppIcon app_icon(decoded_app_icon());
    for (int size : {16, 20, 32, 48}) {
        const auto icon = static_cast<HICON>(app_icon.icon(size));
        ASSERT_NE(icon, nullptr) << size;
        EXPECT_EQ(icon_size(icon).cx, size);
        EXPECT_EQ(icon_size(icon).cy, size);
        EXPECT_EQ(app_icon.icon(size), icon) << "made once per size";
        const auto light = drawn_over(icon, size, RGB(255, 255, 255));
        const auto dark = drawn_over(icon, size, RGB(0, 0, 0));
        // The corner shows the background; the tile's middle is the same on both.
        EXPECT_EQ(light[0], RGB(255, 255, 255)) << size;
        EXPECT_EQ(dark[0], RGB(0, 0, 0)) << size;
        const std::size_t middle_left = static_cast<std::size_t>(size / 2 * size + size / 8);
        EXPECT_EQ(light[middle_left], dark[middle_left]) << size;
        // Somewhere along the rounded corner a pixel is partly transparent.
        bool blended = false;
        for (std::size_t i = 0; i < light.size(); ++i) {
            blended |= light[i] != dark[i] && light[i] != RGB(255, 255, 255) && dark[i] != 0;
        }
        EXPECT_TRUE(blended) << size;
    }
}

TEST(AppIconImage, WindowGetsTheSmallAndLargeSizesOfItsDpi) {
    const AppIcon app_icon(decoded_app_icon());
    const HWND window = CreateWindowExW(0, L"STATIC", L"icon test", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                        100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    app_icon.set_window_icons(window);
    const auto small = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    const auto large = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(icon_size(small).cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(icon_size(large).cx, GetSystemMetrics(SM_CXICON));
    DestroyWindow(window);
}
