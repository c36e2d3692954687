#include <windows.h>

#include <vector>

#include "base/handles_win32.h"
#include "engine/scene.h"
#include "engine/screen_watch.h"

namespace {

// Copies of the screen through GDI. The display's device context, a memory context and the
// bitmaps the copies land in are kept from one copy to the next: the detector copies a few
// strips ten times a second, and making them anew each time would cost more than the copies.
class GdiScreenCopier final : public ScreenCopier {
  public:
    explicit GdiScreenCopier(DWORD raster_op) : raster_op_(raster_op) {}
    ~GdiScreenCopier() override { release(); }
    GdiScreenCopier(const GdiScreenCopier&) = delete;
    GdiScreenCopier& operator=(const GdiScreenCopier&) = delete;

    const std::uint8_t* copy(int left, int top, int width, int height) override {
        if (width <= 0 || height <= 0) return nullptr;
        if (!screen_) screen_.reset(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
        if (screen_ && !memory_) memory_.reset(CreateCompatibleDC(screen_.get()));
        if (!screen_ || !memory_) return nullptr;
        const Bitmap* bitmap = bitmap_for(width, height);
        if (!bitmap) return nullptr;
        if (!BitBlt(memory_.get(), 0, 0, width, height, screen_.get(), left, top, raster_op_)) {
            return nullptr;
        }
        GdiFlush();  // the bits are read directly: let GDI finish writing them
        return static_cast<const std::uint8_t*>(bitmap->bits);
    }

    void release() override {
        deselect();
        bitmaps_.clear();
        memory_.reset();
        screen_.reset();
    }

  private:
    // A top-down 32-bit device-independent bitmap. One is kept for each width copied (the
    // whole width in bands and strips of rows, the narrow strips of columns), as tall as the
    // tallest copy of that width, so the rows of a copy are always `width` pixels apart.
    struct Bitmap {
        int width = 0;
        int height = 0;
        UniqueBitmap handle;
        void* bits = nullptr;
    };

    // Puts the memory context's own bitmap back.
    void deselect() {
        selection_ = Selection{};
        selected_ = nullptr;
    }

    const Bitmap* bitmap_for(int width, int height) {
        Bitmap* found = nullptr;
        for (Bitmap& b : bitmaps_) {
            if (b.width == width) found = &b;
        }
        if (found && found->height < height) {
            if (selected_ == found->handle.get()) deselect();
            *found = Bitmap{};
        }
        if (!found || !found->handle) {
            BITMAPINFO info = top_down_bgrx_info(width, height);
            Bitmap made{width, height, UniqueBitmap(), nullptr};
            made.handle.reset(
                CreateDIBSection(screen_.get(), &info, DIB_RGB_COLORS, &made.bits, nullptr, 0));
            if (!made.handle || !made.bits) {
                if (found) bitmaps_.erase(bitmaps_.begin() + (found - bitmaps_.data()));
                return nullptr;
            }
            if (found) {
                *found = std::move(made);
            } else {
                bitmaps_.push_back(std::move(made));
                found = &bitmaps_.back();
            }
        }
        if (selected_ != found->handle.get()) {
            deselect();
            selection_ = Selection(memory_.get(), found->handle.get());
            if (!selection_) return nullptr;
            selected_ = found->handle.get();
        }
        return found;
    }

    DWORD raster_op_;
    UniqueDc screen_;
    UniqueDc memory_;
    std::vector<Bitmap> bitmaps_;
    // Declared after the bitmaps, so that the one selected leaves the memory context first.
    Selection selection_;
    HBITMAP selected_ = nullptr;  // the bitmap in the memory context (owned by bitmaps_)
};

// One copier that the readers of several monitors take turns on: they read one after the other
// on the engine's thread, and each is done with a copy before the next is made.
class SharedScreenCopier final : public ScreenCopier {
  public:
    explicit SharedScreenCopier(std::shared_ptr<ScreenCopier> copier)
        : copier_(std::move(copier)) {}
    const std::uint8_t* copy(int left, int top, int width, int height) override {
        return copier_->copy(left, top, width, height);
    }
    void release() override { copier_->release(); }

  private:
    std::shared_ptr<ScreenCopier> copier_;
};

DWORD raster_op(bool include_layered_windows) {
    return include_layered_windows ? SRCCOPY | CAPTUREBLT : SRCCOPY;
}

}  // namespace

MonitorReaderMaker make_monitor_screen_readers(bool include_layered_windows,
                                               std::shared_ptr<const CaptureHoles> holes) {
    auto copier = std::make_shared<GdiScreenCopier>(raster_op(include_layered_windows));
    return [copier, holes](std::size_t, const ScreenRect& area) -> std::unique_ptr<PictureReader> {
        return std::make_unique<WatchedScreenReader>(std::make_unique<SharedScreenCopier>(copier),
                                                     holes, area.left, area.top);
    };
}

std::unique_ptr<PictureReader> make_screen_reader(bool include_layered_windows,
                                                  std::shared_ptr<const CaptureHoles> holes) {
    return std::make_unique<WatchedScreenReader>(
        std::make_unique<GdiScreenCopier>(raster_op(include_layered_windows)), std::move(holes));
}
