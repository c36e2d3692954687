#pragma once
// Watching the picture through the system's duplication of a monitor's screen (each monitor
// has a reader, and a watch, of its own).
//
// The system hands out a frame of the screen only when something on it changed, and a frame is
// averaged on the graphics device, which reads back a few kilobytes instead of copying the
// whole screen through the processor. A thread of its own, the watch, waits for the frames:
// - a wait that ends without a frame means nothing changed: no work, and the engine sleeps on;
// - a frame that only moved the mouse pointer is given back without an average;
// - after an average the watch rests a while before it asks for the next frame; the frames
//   pile up meanwhile and the next one given is the newest, so a video costs at most about
//   twenty averages a second;
// - it tells the engine only when the average changed what the engine makes of it, and that
//   wakes the engine.
// Where the system refuses the duplication, while it is lost, and until the watch has given a
// first picture, the engine reads the screen through a fall-back reader (the copies through
// GDI) as if there were no duplication.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "engine/frame_reduction.h"
#include "engine/scene.h"
#include "model/channel.h"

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

// What came of waiting for a new frame.
enum class FrameStatus {
    Picture,      // a frame with a changed picture is held; reduce it, then release it
    PointerOnly,  // a frame is held, but only the mouse pointer changed; release it
    NoNewFrame,   // nothing changed while waiting
    AccessLost,   // the duplication ended (mode change, full-screen switch, other desktop)
    Failed,       // anything else, the device lost among it
};

// The platform's duplication of the primary screen. Used by the watch's thread alone.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    // Creates the duplication, dropping one made before. Its first frame is the whole picture.
    virtual OpenOutcome open() = 0;
    // Waits up to `limit` for the next frame.
    virtual FrameStatus acquire(std::chrono::milliseconds limit) = 0;
    // The mean colour of the capture area (0, 0, width, height) of the frame held; nothing
    // when the device fails.
    virtual std::optional<ColorMean> reduce(int capture_width, int capture_height) = 0;
    // Gives the frame held back to the system.
    virtual void release() = 0;
    // Drops the duplication (and any frame held); the device is kept for the next `open`.
    virtual void close() = 0;
};

// What the engine tells the watch.
struct WatchOrder {
    enum class Kind { Watch, Rest, Stop };
    Kind kind = Kind::Watch;
    // Watch: the area to average, and a number that tags the news the order brings.
    int capture_width = 0;
    int capture_height = 0;
    int generation = 0;
};

// What the watch tells the engine.
struct PictureNews {
    enum class Kind {
        Picture,         // the mean of the area changed
        Lost,            // the mean told last no longer holds (duplication lost, failed)
        RefusedForGood,  // the watch has ended: there is no duplication here
    };
    Kind kind = Kind::Picture;
    ColorMean colour;
    int capture_width = 0;
    int capture_height = 0;
    int generation = 0;
};

// When a new mean is worth telling the engine.
enum class NewsWhen {
    // The scene level of the rounded colour changed: it is all the engine makes of the picture
    // while our dimming windows are kept out of the frames.
    LevelChanges,
    // The rounded colour changed: our dimming windows show in the frames, and the engine sees
    // past them, so a change beneath a dark or bright level may still matter.
    ColourChanges,
};

// The orders as the watch's thread takes them.
class WatchOrders {
  public:
    static constexpr std::chrono::milliseconds forever = std::chrono::milliseconds::max();
    virtual ~WatchOrders() = default;
    // The next order if one has come; never waits.
    virtual std::optional<WatchOrder> take() = 0;
    // Waits up to `limit` (`forever` for no limit) for the next order.
    virtual std::optional<WatchOrder> wait(std::chrono::milliseconds limit) = 0;
};

// The watch: the control of the duplication, one round at a time, on a thread of its own.
class DuplicationWatch {
  public:
    // A frame is waited for this long at most: a still screen wakes the watch about once a
    // second, to no effect.
    static constexpr std::chrono::milliseconds frame_wait{1000};
    // The rest after an average.
    static constexpr std::chrono::milliseconds after_picture{50};
    // After a passing refusal, a failure, or a duplication lost again before it gave a picture
    // (a full-screen program that keeps taking the screen), the duplication is asked for again
    // only after this long.
    static constexpr std::chrono::milliseconds retry_after{2000};

    DuplicationWatch(std::unique_ptr<FrameSource> source, std::unique_ptr<WatchOrders> orders,
                     ChannelSender<PictureNews> news, NewsWhen when);

    // One round: takes the orders that came, then waits for and handles one frame (or rests).
    // False once the watch has ended: stopped, or refused for good.
    bool step();

  private:
    bool obey(const WatchOrder& order);           // false on Stop
    bool pause(std::chrono::milliseconds limit);  // an order ends it early; false on Stop
    void close();
    void tell(const ColorMean& colour);
    void lost();

    std::unique_ptr<FrameSource> source_;
    std::unique_ptr<WatchOrders> orders_;
    ChannelSender<PictureNews> news_;
    NewsWhen when_;
    bool watching_ = false;
    bool open_ = false;
    bool pictured_since_open_ = false;
    int width_ = 0;
    int height_ = 0;
    int generation_ = 0;
    std::optional<ColorMean> last_told_;
};

// The engine's reader of the picture: the watch's news while it has them, else the fall-back.
class DuplicationReader final : public PictureReader {
  public:
    using SourceMaker = std::function<std::unique_ptr<FrameSource>()>;

    // The watch's thread starts at the first reading, with a source from `make_source`.
    DuplicationReader(SourceMaker make_source, NewsWhen when,
                      std::unique_ptr<PictureReader> fallback);
    // Stops the watch and waits for its thread (at most one frame wait).
    ~DuplicationReader() override;
    DuplicationReader(const DuplicationReader&) = delete;
    DuplicationReader& operator=(const DuplicationReader&) = delete;

    Reading read(int capture_width, int capture_height) override;
    // Nothing while the watch's picture serves (its news wakes the engine), else the
    // fall-back's pace.
    [[nodiscard]] std::optional<std::chrono::milliseconds> look_again_within() const override;
    void set_wake(std::function<void()> wake) override;
    void rest() override;

    enum class Path { Duplication, FallbackForNow, FallbackForGood };
    // Which reader serves the area last asked for, as far as the news taken so far tell.
    [[nodiscard]] Path path() const;

  private:
    void take_news();
    [[nodiscard]] bool picture_serves() const;

    SourceMaker make_source_;
    NewsWhen when_;
    std::unique_ptr<PictureReader> fallback_;
    ChannelSender<WatchOrder> orders_;
    ChannelReceiver<WatchOrder> watch_orders_;  // handed to the watch when it starts
    ChannelSender<PictureNews> watch_news_;
    ChannelReceiver<PictureNews> news_;
    std::thread thread_;
    bool started_ = false;
    bool refused_for_good_ = false;
    bool resting_ = true;
    int generation_ = 0;
    int width_ = 0;
    int height_ = 0;

    struct Picture {
        ColorMean colour;
        int capture_width = 0;
        int capture_height = 0;
    };
    std::optional<Picture> picture_;
    bool told_since_read_ = false;  // news came since the last reading from the picture
    bool last_from_picture_ = false;
};

// The reader of the platform build, over the output that shows the monitor whose top-left
// corner `monitor` gives (the primary monitor's when not said): each output is duplicated on
// its own, by a watch of its own. The area read is that monitor's: (0, 0) is its top-left.
[[nodiscard]] std::unique_ptr<PictureReader> make_duplication_reader(
    std::unique_ptr<PictureReader> fallback, NewsWhen when, const ScreenRect& monitor = {});

// How a refusal of the duplication (an HRESULT) is taken.
[[nodiscard]] OpenOutcome refusal_outcome(std::uint32_t hresult);
