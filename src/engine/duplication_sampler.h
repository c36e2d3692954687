#pragma once
// Sampling the picture from the system's duplication of the primary screen.
//
// The system hands out a frame of the screen only when something on it changed, and the frame
// is averaged on the graphics device, which reads back a few kilobytes instead of copying the
// whole screen through the processor. When no new frame has arrived, the picture has not
// changed and the last average still holds: a static screen costs one cheap query per sample.
// Where the system refuses the duplication, the reader hands every sample to a fall-back
// reader (the screen copy through GDI), unchanged. It gives the unrounded mean, so a caller
// that sees past our own overlays (the compensated sampler) works on either path alike.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/frame_reduction.h"
#include "engine/scene.h"

// What came of asking for the duplication of the primary screen.
enum class OpenOutcome {
    Opened,
    // The system cannot duplicate here at all (not implemented, an adapter that does not
    // support it, no graphics device): nothing will change that while the program runs.
    RefusedForGood,
    // Not now: another desktop is shown (sign-in, elevation prompt), the session is
    // disconnected, too many programs duplicate already, the device was lost.
    RefusedForNow,
};

// What came of asking for a new frame without waiting.
enum class FrameStatus {
    Picture,      // a frame with a changed picture is held; reduce it, then release it
    PointerOnly,  // a frame is held, but only the mouse pointer changed; release it
    NoNewFrame,   // nothing changed since the last frame
    AccessLost,   // the duplication ended (mode change, full-screen switch, other desktop)
    Failed,       // anything else, the device lost among it
};

// The platform's duplication of the primary screen.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    // Creates the duplication, dropping one made before.
    virtual OpenOutcome open() = 0;
    // Takes the next frame if one has arrived; never waits.
    virtual FrameStatus acquire() = 0;
    // The mean colour of the capture area (0, 0, width, height) of the frame held; nothing
    // when the device fails.
    virtual std::optional<FrameMean> reduce(int capture_width, int capture_height) = 0;
    // Gives the frame held back to the system.
    virtual void release() = 0;
};

class DuplicationSampler final : public PictureReader {
  public:
    // After a passing refusal or a failure, the fall-back path serves this many samples before
    // the duplication is asked for again (about 2 s at the engine's pace), so a refusal that
    // lasts never costs an attempt every cycle. A refusal for good is never asked again.
    static constexpr int samples_between_attempts = 200;

    DuplicationSampler(std::unique_ptr<FrameSource> source, std::unique_ptr<PictureReader> fallback);

    ColorMean read_mean(int capture_width, int capture_height) override;

    enum class Path { Duplication, FallbackForNow, FallbackForGood };
    // Which path the next sample starts on.
    [[nodiscard]] Path path() const;

  private:
    ColorMean from_fallback(int capture_width, int capture_height);
    ColorMean unchanged(int capture_width, int capture_height);
    void lose(int samples_before_attempt);

    std::unique_ptr<FrameSource> source_;
    std::unique_ptr<PictureReader> fallback_;
    bool open_ = false;
    bool pictured_since_open_ = false;
    int samples_before_attempt_ = 0;

    struct Last {
        ColorMean colour;
        int capture_width = 0;
        int capture_height = 0;
    };
    std::optional<Last> last_;
};

// The duplication reader of the platform build, over the primary screen.
[[nodiscard]] std::unique_ptr<PictureReader> make_duplication_reader(
    std::unique_ptr<PictureReader> fallback);

// How a refusal of the duplication (an HRESULT) is taken.
[[nodiscard]] OpenOutcome refusal_outcome(std::uint32_t hresult);
