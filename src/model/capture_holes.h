#pragma once
// A part of the screen that the automatic modes leave out of what they measure: the place of a
// window of ours that shows over the picture for a moment (the level shown after a shortcut)
// where the system cannot keep it out of screen captures. The window's thread sets it; the
// engine's screen reader reads it before each look. The lock lives only in here.

#include <mutex>
#include <optional>

// A rectangle of the screen in physical pixels, in the screen's coordinates (the primary
// monitor's top-left corner is 0,0); right and bottom are one past the last pixel.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] bool empty() const { return right <= left || bottom <= top; }
    // The part of this rectangle inside (0, 0, width, height); nothing when none is.
    [[nodiscard]] std::optional<ScreenRect> clipped_to(int width, int height) const {
        const ScreenRect r{left < 0 ? 0 : left, top < 0 ? 0 : top, right > width ? width : right,
                           bottom > height ? height : bottom};
        if (r.empty()) return std::nullopt;
        return r;
    }
    bool operator==(const ScreenRect&) const = default;
};

// A point of the screen in physical pixels, in the screen's coordinates.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

class CaptureHoles {
  public:
    // The rectangle left out from now on; nothing to leave nothing out.
    void set(std::optional<ScreenRect> hole) {
        std::lock_guard lock(mutex_);
        hole_ = hole;
    }
    [[nodiscard]] std::optional<ScreenRect> hole() const {
        std::lock_guard lock(mutex_);
        return hole_;
    }

  private:
    mutable std::mutex mutex_;
    std::optional<ScreenRect> hole_;
};
