#pragma once
// The application icon: one embedded PNG, decoded once, from which every icon size the system
// asks for is made.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

// 8-bit RGBA pixels, straight (not premultiplied) alpha, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
};

// Resamples to the given size with a Catmull-Rom filter widened to the reduction, over
// premultiplied colour, so edges stay crisp at 16 px and transparent pixels lend no colour.
[[nodiscard]] RgbaImage resize_rgba(const RgbaImage& source, int width, int height);

// The PNG bytes of the executable's icon at its largest, the artwork as drawn (empty when the
// executable carries none).
[[nodiscard]] std::span<const std::uint8_t> app_icon_png();

// Decodes PNG bytes to 8-bit RGBA with the system's image component; fails with the
// decoder's error.
[[nodiscard]] Result<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes);

// The decoded application icon and the icons made from it. Icons are made on first request
// and kept until the process ends; use it on the thread that created it.
class AppIcon {
  public:
    explicit AppIcon(RgbaImage image) : image_(std::move(image)) {}

    [[nodiscard]] const RgbaImage& image() const { return image_; }

    // An icon (an HICON) of size x size pixels, or nullptr when it cannot be made.
    [[nodiscard]] void* icon(int size) const;

    // The sizes the system uses for small (title bar, tray) and large (taskbar, Alt+Tab)
    // icons at a given DPI; 0 means the system DPI as this process sees it.
    [[nodiscard]] static int small_size(unsigned dpi);
    [[nodiscard]] static int large_size(unsigned dpi);

    // Gives a window (an HWND) its small and large icons at the window's DPI.
    void set_window_icons(void* window) const;

  private:
    RgbaImage image_;
    mutable std::map<int, void*> icons_;
};
