#include <windows.h>

#include <algorithm>

#include "base/handles_win32.h"
#include "engine/pixel_average.h"
#include "engine/scene.h"

namespace {

// The picture is read in horizontal bands of about this many bytes, each band averaged while
// it is still in the cache. Under Wine one read of a whole 1920 x 1080 screen, or reads of
// more than about 600 KiB, take ten times as long as the same screen read in bands of this
// size; the small buffer is cheaper on any system.
constexpr int band_bytes = 1 << 18;

// A top-down 32-bit device-independent bitmap selected into a memory DC for its lifetime.
class BandBitmap {
public:
    BandBitmap(HDC screen, HDC memory, int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_.reset(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
        if (bitmap_) selection_ = Selection(memory, bitmap_.get());
    }
    [[nodiscard]] bool ok() const { return bitmap_ && bits_ && selection_; }
    [[nodiscard]] const std::uint8_t* pixels() const {
        return static_cast<const std::uint8_t*>(bits_);
    }

private:
    UniqueBitmap bitmap_;
    Selection selection_;  // declared after the bitmap: the bitmap leaves the DC first
    void* bits_ = nullptr;
};

class GdiScreenReader final : public PictureReader {
public:
    explicit GdiScreenReader(bool include_layered_windows)
        : raster_op_(include_layered_windows ? SRCCOPY | CAPTUREBLT : SRCCOPY) {}

    ColorMean read_mean(int width, int height) override {
        constexpr ColorMean failed{255.0f, 255.0f, 255.0f};
        if (width <= 0 || height <= 0) return failed;
        const WindowDc screen(nullptr);
        if (!screen) return failed;
        const UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
        if (!memory.get()) return failed;
        const int band_rows = std::clamp(band_bytes / (width * 4), 1, height);
        const BandBitmap band(screen.get(), memory.get(), width, band_rows);
        if (!band.ok()) return failed;

        ChannelSums sums;
        for (int top = 0; top < height; top += band_rows) {
            const int rows = std::min(band_rows, height - top);
            if (!BitBlt(memory.get(), 0, 0, width, rows, screen.get(), 0, top, raster_op_)) {
                return failed;
            }
            GdiFlush();  // the bits are read directly: let GDI finish writing them
            sums.add_bgrx(band.pixels(), static_cast<std::size_t>(width) * rows);
        }
        return sums.mean();
    }

private:
    DWORD raster_op_;
};

}  // namespace

std::unique_ptr<PictureReader> make_screen_reader(bool include_layered_windows) {
    return std::make_unique<GdiScreenReader>(include_layered_windows);
}
