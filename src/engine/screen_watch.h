#pragma once
// Watching the screen through copies of it, where the screen is read through GDI (Wine, remote
// sessions, systems that refuse the duplication of the screen).
//
// A copy of the whole screen is dear: under Wine about 8 ms of this process and of the X server
// at 1920 x 1080. So the reader looks at the screen about ten times a second through a change
// detector, and copies the whole area only when the detector moves:
// - a few thin strips of rows across the whole width, which move on at each look so that every
//   row is seen once in a visit of 25 looks (about 2.5 s): a change anywhere, even a pattern of
//   thin lines that falls between the strips, is seen within one visit;
// - a few strips of columns down the whole height, which stay where they are: a band across the
//   whole width crosses all of them, as a band down the whole height crosses every row strip.
// Each strip is compared with the same pixels at the last whole copy. The mean change per pixel
// over the rows looked at, and over the columns, each estimate how far the whole picture's mean
// has moved. When either moves by more than half a step in some channel, the whole area is
// copied again: that gives the mean the automatic modes use, exactly as a plain copy would, and
// fresh references for the detector.
//
// A hole (model/capture_holes.h) leaves a rectangle of the area out of all of it: out of the
// mean, which is then the mean of the other pixels, and out of the references and the strips.
// References describe the hole they were taken with: when the hole appears, moves or goes, the
// next reading copies the whole area again, so a window coming or going in the hole is never
// seen as a change of the picture.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene.h"
#include "model/capture_holes.h"

struct ChannelSums;

// The platform's copies of rectangles of the screen.
class ScreenCopier {
  public:
    virtual ~ScreenCopier() = default;
    // Copies a rectangle of the screen into memory: 32-bit pixels laid out blue, green, red,
    // unused, `width` to a row, the rows one after the other. Nothing when the copy failed. The
    // pixels stay valid until the next copy or `release`.
    virtual const std::uint8_t* copy(int left, int top, int width, int height) = 0;
    // Lets go of what is kept from one copy to the next (device contexts, memory).
    virtual void release() = 0;
};

// Where the detector looks, for a capture area.
struct StripPlan {
    int row_strips = 0;
    int strip_rows = 0;   // rows in each row strip
    int row_spacing = 0;  // rows from the top of one row strip to the top of the next
    int positions = 0;    // looks before every row has been seen: the visit
    int column_width = 0;
    std::vector<int> column_lefts;

    // The first row of row strip `strip` at look `look` (any look; the visit repeats).
    [[nodiscard]] int strip_top(int strip, int look) const {
        return strip * row_spacing + (look % positions) * strip_rows;
    }
};

// Four row strips, each as thin as lets a visit of `looks_per_visit` looks see every row, and
// three column strips of 8 pixels, one in the middle of each third of the width. Smaller areas
// get fewer strips; every area of at least one pixel gets at least one strip of each kind.
//
// With strips a quarter of the height and a third of the width apart, a rectangle that misses
// them all at a look covers at most a twelfth of the area, so any change of a tenth of the
// screen or more crosses a whole strip at the very next look. Each strip is one copy, and under
// Wine the cost of a copy is mostly its own, whatever its size: seven a look is as few as keeps
// that promise.
[[nodiscard]] StripPlan plan_strips(int width, int height, int looks_per_visit);

class WatchedScreenReader final : public PictureReader {
  public:
    // The engine rests this long between looks while an automatic mode is selected.
    static constexpr std::chrono::milliseconds look_interval{100};
    static constexpr int looks_per_visit = 25;
    // The whole area is copied in bands of about this many bytes. Under Wine one copy of a
    // whole 1920 x 1080 screen, or copies of more than about 600 KiB, take ten times as long as
    // the same screen copied in bands of this size; the small buffer is cheaper on any system.
    // Half the size costs half the memory held for the copies (about 0.6 MiB less under Wine,
    // where the display driver keeps the freed buffers too) for a little more CPU on a picture
    // that changes all the time.
    static constexpr int band_bytes = 1 << 17;
    // How far (in steps of a channel, 0..255) the detector's estimate of the picture's mean may
    // move before the whole area is copied again.
    static constexpr float threshold = 0.5f;

    // `holes`, when given, says which part of the area to leave out at each reading. A hole
    // that covers the whole area leaves nothing out (there would be nothing left to measure).
    // The area read starts at (`left`, `top`) of the screen (a monitor's top-left corner); the
    // holes are in the screen's coordinates.
    explicit WatchedScreenReader(std::unique_ptr<ScreenCopier> copier,
                                 std::shared_ptr<const CaptureHoles> holes = nullptr, int left = 0,
                                 int top = 0);

    Reading read(int capture_width, int capture_height) override;
    [[nodiscard]] std::optional<std::chrono::milliseconds> look_again_within() const override {
        return look_interval;
    }
    void rest() override;

    // How many whole copies and how many looks through the detector so far.
    [[nodiscard]] long whole_copies() const { return whole_copies_; }
    [[nodiscard]] long looks() const { return looks_; }

  private:
    struct Sums {
        std::int64_t red = 0;
        std::int64_t green = 0;
        std::int64_t blue = 0;
    };
    // Copies the whole area: the mean, and the references of the detector. False on failure.
    bool copy_whole(int width, int height);
    // Whether the strips show the picture's mean moved by more than the threshold (or could
    // not be copied).
    bool detector_moved();
    // The hole in force for an area of this size, clipped to it.
    [[nodiscard]] std::optional<ScreenRect> hole_in(int width, int height) const;
    // Adds `count` pixels of the area's row `y`, from column `left` on, found at `pixels`,
    // leaving out those in the hole.
    void add_span(ChannelSums& sums, const std::uint8_t* pixels, int left, int count, int y) const;

    // A copy of the area's rectangle, from the screen.
    const std::uint8_t* copy(int left, int top, int width, int height) {
        return copier_->copy(left_ + left, top_ + top, width, height);
    }

    std::unique_ptr<ScreenCopier> copier_;
    std::shared_ptr<const CaptureHoles> holes_;
    int left_ = 0;
    int top_ = 0;
    std::optional<ScreenRect> hole_;  // the hole the references were taken with
    // The area the references describe; 0 x 0 while there are none.
    int width_ = 0;
    int height_ = 0;
    StripPlan plan_;
    std::vector<Sums> row_sums_;     // each row at the last whole copy
    std::vector<Sums> column_sums_;  // each column strip at the last whole copy
    ColorMean mean_;
    int look_ = 0;
    long whole_copies_ = 0;
    long looks_ = 0;
};
