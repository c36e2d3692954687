#pragma once
// Seeing past our own dimming windows in a screen capture.
//
// The automatic modes measure the picture beneath the dimming overlays. Normally the system
// keeps those windows out of screen captures. Where it refuses to, the capture holds the
// dimmed picture, and the overlay would feed back on itself (a darker overlay makes the scene
// look darker, which lowers the overlay, which brightens the scene...). Knowing what each of
// our windows shows, the picture beneath can be recovered from the capture: a black window of
// alpha a lets (255 - a) / 255 of the picture through.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/monitor_overlays.h"
#include "engine/overlay.h"
#include "engine/scene.h"

// The colour each kind of overlay window paints: black for dimming, a warm orange tint.
[[nodiscard]] Rgb overlay_colour(OverlayKind kind);

// What our overlay windows currently show, as far as a screen capture sees them. A copy
// shares the same record.
class CapturedOverlays {
  public:
    CapturedOverlays();

    // Wraps a window so that every show and hide on it is recorded here. `in_capture` says
    // whether the window appears in screen captures. The window is taken to be hidden, as it
    // is when created.
    [[nodiscard]] std::unique_ptr<OverlaySurface> track(std::unique_ptr<OverlaySurface> window,
                                                        OverlayKind kind, bool in_capture);
    // Wraps a set of dimming windows, one per monitor: each is seen over its own monitor only,
    // at the alpha the set shows there (a window the set made for a monitor that came, too).
    [[nodiscard]] std::shared_ptr<MonitorDimming> track_monitors(
        std::shared_ptr<MonitorOverlays> set, bool in_capture);

    // A captured colour seen past the dimming windows.
    struct Recovered {
        ColorMean colour;
        // How many steps of the picture the display's rounding may hide: each blended window
        // rounds to a whole step, and the steps grow as the picture shows through less.
        float uncertainty = 0.0f;
        bool compensated = false;  // a dimming window was seen past
    };

    // The captured colour of a monitor (the primary one when not said) as it would be without
    // the dimming windows: the picture beneath them, with the warm tint kept as a part of what
    // is seen.
    [[nodiscard]] Recovered without_dimming(ColorMean captured, std::size_t monitor = 0) const;

    // Whether some tracked dimming window appears in captures.
    [[nodiscard]] bool dimming_in_capture() const;

    struct State;  // shared with the tracked windows; defined where they are

  private:
    std::shared_ptr<State> state_;
};

// The scene sampler of the engine: reads the screen and sees past the dimming windows.
//
// Seen past a dimming window, a picture comes back only to within the display's rounding, and
// the error depends on the alpha shown. Left alone, a uniform picture can then make the overlay
// step to and fro between two neighbouring alphas every cycle. So while a dimming window is
// seen past, a colour within that rounding of the last one returned is taken to be the same
// picture and the last colour is returned again. A reading that only repeats the one before
// (the reader saw nothing change) gives the last colour again too: it was taken under the
// overlays as they were then, which may no longer be the overlays of now.
//
// Each monitor has a reader of its own, made at its first sample and again when the monitor
// moves, and is seen past its own dimming window.
class CompensatedSampler final : public ColorSampler {
  public:
    // A sampler that has not read yet asks to be asked again this soon.
    static constexpr std::chrono::milliseconds first_look{100};

    // Each monitor's reader from `make`.
    CompensatedSampler(MonitorReaderMaker make, CapturedOverlays overlays)
        : make_(std::move(make)), overlays_(std::move(overlays)) {}
    // One reader, of the primary monitor's picture (at whatever size it is asked for); other
    // monitors read as a failed capture.
    CompensatedSampler(std::unique_ptr<PictureReader> reader, CapturedOverlays overlays);

    // The primary monitor alone (the automatic DDC/CI mode): the other monitors' readers rest.
    Rgb sample_color(int capture_width, int capture_height) override;
    Rgb sample_monitor(std::size_t monitor, const ScreenRect& area) override;
    void keep_monitors(std::size_t count) override;
    [[nodiscard]] std::optional<std::chrono::milliseconds> look_again_within() const override;
    void set_wake(std::function<void()> wake) override;
    void rest() override;

  private:
    struct Monitor {
        ScreenRect area;
        std::unique_ptr<PictureReader> reader;
        CapturedOverlays::Recovered last{};
        bool have_last = false;
    };

    MonitorReaderMaker make_;
    CapturedOverlays overlays_;
    std::vector<Monitor> monitors_;
    std::function<void()> wake_;
    bool primary_only_ = false;  // only the primary monitor sampled since the others rested
};
