#pragma once
// The Windows painter: an off-screen bitmap drawn with GDI from a draw list, and the text
// measurer that uses the same fonts, so layout and drawing agree. Handles stay inside the
// implementation; this header is portable.

#include <cstdint>
#include <memory>

#include "gui/paint.h"
#include "gui/text.h"

namespace gui {

class GdiCanvas final : public TextMeasure {
  public:
    // A canvas of `width` x `height` physical pixels; drawing multiplies logical coordinates
    // by `scale` (the monitor's DPI over 96). Empty (valid() false) when GDI refuses.
    GdiCanvas(int width, int height, float scale);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    [[nodiscard]] bool valid() const;
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;
    [[nodiscard]] float scale() const;

    // Runs the list in order onto the bitmap, made anew if its pixels were released.
    void draw(const DrawList& list);
    // Lets the bitmap's memory go until the next draw; the fonts stay for measuring. A window
    // at rest holds its draw list (small), not a screenful of pixels it has already shown.
    void release_pixels();
    [[nodiscard]] bool has_pixels() const;
    // Copies the whole bitmap to a device context (HDC) at its origin, in one blit.
    void blit_to(void* target_dc) const;
    // One pixel of the bitmap as 0x00RRGGBB.
    [[nodiscard]] std::uint32_t pixel(int x, int y) const;

    [[nodiscard]] float line_width(std::string_view text, float size) const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gui
