#pragma once
// Measuring each monitor's picture for the automatic modes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/capture_holes.h"

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// An average colour before rounding: each channel 0..255.
struct ColorMean {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

// Rounds each channel to the nearest whole step, limited to 0..255 (a NaN gives 0).
[[nodiscard]] Rgb to_rgb(ColorMean mean);

// How a sampler paces the engine while an automatic mode rests between samples.
class PictureWatch {
  public:
    virtual ~PictureWatch() = default;
    // How long the engine may rest before the picture must be looked at again; nothing when
    // the watch itself wakes the engine once the picture has changed.
    [[nodiscard]] virtual std::optional<std::chrono::milliseconds> look_again_within() const {
        return std::nullopt;
    }
    // How the watch wakes a resting engine. Called before the first sample.
    virtual void set_wake(std::function<void()> /*wake*/) {}
    // No mode needs the picture for now: let go of what watching it keeps (a duplication of
    // the screen, memory for copies) until the next sample.
    virtual void rest() {}
};

// Returns the average colour of a monitor's picture.
class ColorSampler : public PictureWatch {
  public:
    // The rectangle (0, 0, width, height) of the screen: the primary monitor's.
    virtual Rgb sample_color(int capture_width, int capture_height) = 0;
    // Monitor `monitor` in the system's order (the primary monitor first), over the rectangle
    // it covers on the screen. A sampler that knows only one picture gives it for every monitor.
    virtual Rgb sample_monitor(std::size_t monitor, const ScreenRect& area) {
        (void)monitor;
        return sample_color(area.right - area.left, area.bottom - area.top);
    }
    // Only the first `count` monitors are left: what reads the others goes.
    virtual void keep_monitors(std::size_t count) { (void)count; }
};

// One reading of the screen: the unrounded average colour of the rectangle (0, 0, width,
// height) exactly as a capture shows it.
struct Reading {
    ColorMean colour;
    // The reader has seen nothing change on the screen (our own overlays included) since its
    // reading before, and repeats that reading.
    bool unchanged = false;
};

// The platform's reading of the screen. A capture that fails reads as white, so the scene
// counts as bright.
class PictureReader : public PictureWatch {
  public:
    virtual Reading read(int capture_width, int capture_height) = 0;
};

// The screen reader of the platform build. With include_layered_windows the capture also
// holds layered windows (our own overlays among them) that are not excluded from capture.
// It copies a few thin strips of the screen on each reading and the whole area only when they
// show a change; see screen_watch.h. It leaves out the hole `holes` holds at each reading, if
// any (model/capture_holes.h).
[[nodiscard]] std::unique_ptr<PictureReader> make_screen_reader(
    bool include_layered_windows, std::shared_ptr<const CaptureHoles> holes = nullptr);

// Makes the reader of one monitor's picture: it reads the rectangle the monitor covers (its
// readings' width and height are the monitor's), and is made again when the monitor moves.
using MonitorReaderMaker =
    std::function<std::unique_ptr<PictureReader>(std::size_t monitor, const ScreenRect& area)>;

// The screen readers of the platform build, one per monitor, as make_screen_reader's: each
// watches its own monitor's strips and copies only its own monitor whole. They share what is
// kept from one copy to the next (device contexts, the memory the copies land in).
[[nodiscard]] MonitorReaderMaker make_monitor_screen_readers(
    bool include_layered_windows, std::shared_ptr<const CaptureHoles> holes = nullptr);

// 0 for a dark scene (luma at or below 35 %), 1 for a bright one (at or above 65 %).
[[nodiscard]] float scene_level(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
[[nodiscard]] inline float scene_level(Rgb c) {
    return scene_level(c.red, c.green, c.blue);
}

// The area sampled: the primary monitor's size (the primary monitor's top-left corner is the
// origin of the screen), and every monitor's rectangle in the system's order. One record serves
// both automatic modes; the engine measures it again when the screens change.
struct CaptureArea {
    CaptureArea() = default;
    CaptureArea(int width_, int height_, std::vector<ScreenRect> monitors_ = {})
        : width(width_), height(height_), monitors(std::move(monitors_)) {}

    int width = 0;
    int height = 0;
    // Empty: the primary monitor alone, as (0, 0, width, height).
    std::vector<ScreenRect> monitors;

    [[nodiscard]] std::size_t monitor_count() const {
        return monitors.empty() ? 1 : monitors.size();
    }
};

struct SceneSampler {
    ColorSampler* sampler = nullptr;
    const CaptureArea* area = nullptr;

    // The primary monitor's scene level.
    [[nodiscard]] float level() const {
        return scene_level(sampler->sample_color(area->width, area->height));
    }
    // Each monitor's own, in the system's order.
    [[nodiscard]] float level_of(std::size_t monitor) const {
        if (area->monitors.empty()) return level();
        return scene_level(sampler->sample_monitor(monitor, area->monitors[monitor]));
    }
};
