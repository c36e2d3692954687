#pragma once
// Measuring the primary monitor's picture for the automatic modes.

#include <cstdint>
#include <memory>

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

// Returns the average colour of the rectangle (0, 0, width, height) of the screen.
class ColorSampler {
public:
    virtual ~ColorSampler() = default;
    virtual Rgb sample_color(int capture_width, int capture_height) = 0;
};

// The platform's reading of the screen: the unrounded average colour of the rectangle
// (0, 0, width, height) exactly as a capture shows it. A capture that fails reads as white,
// so the scene counts as bright.
class PictureReader {
public:
    virtual ~PictureReader() = default;
    virtual ColorMean read_mean(int capture_width, int capture_height) = 0;
};

// The screen reader of the platform build. With include_layered_windows the capture also
// holds layered windows (our own overlays among them) that are not excluded from capture.
[[nodiscard]] std::unique_ptr<PictureReader> make_screen_reader(bool include_layered_windows);

// 0 for a dark scene (luma at or below 35 %), 1 for a bright one (at or above 65 %).
[[nodiscard]] float scene_level(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
[[nodiscard]] inline float scene_level(Rgb c) { return scene_level(c.red, c.green, c.blue); }

// The area sampled: the primary monitor's size (the primary monitor's top-left corner is the
// origin of the screen). One record serves both automatic modes; the engine measures it again
// when the screens change.
struct CaptureArea {
    int width = 0;
    int height = 0;
};

struct SceneSampler {
    ColorSampler* sampler = nullptr;
    const CaptureArea* area = nullptr;

    [[nodiscard]] float level() const {
        return scene_level(sampler->sample_color(area->width, area->height));
    }
};
