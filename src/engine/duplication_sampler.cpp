#include "engine/duplication_sampler.h"

#include "engine/duplication_errors.h"

namespace {

bool worth_telling(NewsWhen when, const ColorMean& told, const ColorMean& now) {
    const Rgb a = to_rgb(told);
    const Rgb b = to_rgb(now);
    if (when == NewsWhen::ColourChanges) return a != b;
    return scene_level(a) != scene_level(b);
}

// The engine's orders over a channel, as the watch's thread takes them.
class ChannelOrders final : public WatchOrders {
  public:
    explicit ChannelOrders(ChannelReceiver<WatchOrder> orders) : orders_(std::move(orders)) {}
    std::optional<WatchOrder> take() override { return orders_.try_receive(); }
    std::optional<WatchOrder> wait(std::chrono::milliseconds limit) override {
        if (limit != forever) return orders_.receive_for(limit);
        for (;;) {
            if (auto order = orders_.receive_for(std::chrono::hours(1))) return order;
        }
    }

  private:
    ChannelReceiver<WatchOrder> orders_;
};

}  // namespace

DuplicationWatch::DuplicationWatch(std::unique_ptr<FrameSource> source,
                                   std::unique_ptr<WatchOrders> orders,
                                   ChannelSender<PictureNews> news, NewsWhen when)
    : source_(std::move(source)), orders_(std::move(orders)), news_(std::move(news)), when_(when) {}

bool DuplicationWatch::step() {
    while (auto order = orders_->take()) {
        if (!obey(*order)) return false;
    }
    if (!watching_) {
        const auto order = orders_->wait(WatchOrders::forever);
        return !order || obey(*order);
    }
    if (!open_) {
        switch (source_->open()) {
            case OpenOutcome::Opened:
                open_ = true;
                pictured_since_open_ = false;
                break;
            case OpenOutcome::RefusedForGood:
                source_.reset();  // frees the graphics device too
                news_.send({PictureNews::Kind::RefusedForGood, {}, 0, 0, generation_});
                return false;
            case OpenOutcome::RefusedForNow:
                lost();
                return pause(retry_after);
        }
    }
    switch (source_->acquire(frame_wait)) {
        case FrameStatus::NoNewFrame:
            return true;
        case FrameStatus::PointerOnly:
            source_->release();
            return true;
        case FrameStatus::Picture: {
            const std::optional<ColorMean> mean = source_->reduce(width_, height_);
            source_->release();
            if (!mean) break;
            pictured_since_open_ = true;
            tell(*mean);
            return pause(after_picture);
        }
        case FrameStatus::AccessLost:
            // Made again at once; its first frame is the whole current picture. Lost again
            // before it gave a picture, it waits like a refusal.
            close();
            lost();
            return pictured_since_open_ ? true : pause(retry_after);
        case FrameStatus::Failed:
            break;
    }
    close();
    lost();
    return pause(retry_after);
}

bool DuplicationWatch::obey(const WatchOrder& order) {
    switch (order.kind) {
        case WatchOrder::Kind::Stop:
            return false;
        case WatchOrder::Kind::Rest:
            // The engine forgets the picture while it rests; the duplication, made again when
            // it watches again, gives the whole picture first.
            watching_ = false;
            close();
            last_told_.reset();
            return true;
        case WatchOrder::Kind::Watch:
            if (order.capture_width != width_ || order.capture_height != height_) {
                // The next frame may be long in coming: a new duplication gives the whole
                // picture at once, to average over the new area.
                close();
                last_told_.reset();
            }
            watching_ = true;
            width_ = order.capture_width;
            height_ = order.capture_height;
            generation_ = order.generation;
            return true;
    }
    return true;
}

bool DuplicationWatch::pause(std::chrono::milliseconds limit) {
    if (const auto order = orders_->wait(limit)) return obey(*order);
    return true;
}

void DuplicationWatch::close() {
    if (open_) source_->close();
    open_ = false;
}

void DuplicationWatch::tell(const ColorMean& colour) {
    if (last_told_ && !worth_telling(when_, *last_told_, colour)) return;
    news_.send({PictureNews::Kind::Picture, colour, width_, height_, generation_});
    last_told_ = colour;
}

void DuplicationWatch::lost() {
    if (!last_told_) return;  // the engine holds no picture of ours
    news_.send({PictureNews::Kind::Lost, {}, width_, height_, generation_});
    last_told_.reset();
}

DuplicationReader::DuplicationReader(SourceMaker make_source, NewsWhen when,
                                     std::unique_ptr<PictureReader> fallback)
    : make_source_(std::move(make_source)), when_(when), fallback_(std::move(fallback)) {
    auto [orders, watch_orders] = make_channel<WatchOrder>();
    orders_ = orders;
    watch_orders_ = std::move(watch_orders);
    auto [watch_news, news] = make_channel<PictureNews>();
    watch_news_ = watch_news;
    news_ = std::move(news);
}

DuplicationReader::~DuplicationReader() {
    if (!thread_.joinable()) return;
    orders_.send({WatchOrder::Kind::Stop});
    thread_.join();
}

Reading DuplicationReader::read(int capture_width, int capture_height) {
    if (!refused_for_good_) {
        if (!started_) {
            started_ = true;
            auto watch = std::make_unique<DuplicationWatch>(
                make_source_(), std::make_unique<ChannelOrders>(std::move(watch_orders_)),
                watch_news_, when_);
            thread_ = std::thread([watch = std::move(watch)] {
                while (watch->step()) {
                }
            });
        }
        if (resting_ || capture_width != width_ || capture_height != height_) {
            resting_ = false;
            width_ = capture_width;
            height_ = capture_height;
            orders_.send({WatchOrder::Kind::Watch, width_, height_, ++generation_});
        }
        take_news();
    }
    if (picture_serves()) {
        if (!last_from_picture_) fallback_->rest();  // its references would be stale later
        const bool unchanged = last_from_picture_ && !told_since_read_;
        last_from_picture_ = true;
        told_since_read_ = false;
        return {picture_->colour, unchanged};
    }
    last_from_picture_ = false;
    return fallback_->read(capture_width, capture_height);
}

void DuplicationReader::take_news() {
    while (auto news = news_.try_receive()) {
        switch (news->kind) {
            case PictureNews::Kind::RefusedForGood:
                refused_for_good_ = true;
                picture_.reset();
                if (thread_.joinable()) thread_.join();  // it has ended
                return;
            case PictureNews::Kind::Lost:
                if (news->generation == generation_) picture_.reset();
                break;
            case PictureNews::Kind::Picture:
                // News of an area asked for before, or from before a rest, no longer holds.
                if (news->generation != generation_) break;
                picture_ = Picture{news->colour, news->capture_width, news->capture_height};
                told_since_read_ = true;
                break;
        }
    }
}

bool DuplicationReader::picture_serves() const {
    return picture_ && picture_->capture_width == width_ && picture_->capture_height == height_;
}

std::optional<std::chrono::milliseconds> DuplicationReader::look_again_within() const {
    if (picture_serves() && !resting_) return std::nullopt;
    return fallback_->look_again_within();
}

void DuplicationReader::set_wake(std::function<void()> wake) {
    news_.set_on_send(std::move(wake));
}

void DuplicationReader::rest() {
    if (started_ && !refused_for_good_ && !resting_) orders_.send({WatchOrder::Kind::Rest});
    resting_ = true;
    picture_.reset();
    last_from_picture_ = false;
    fallback_->rest();
}

DuplicationReader::Path DuplicationReader::path() const {
    if (refused_for_good_) return Path::FallbackForGood;
    return picture_serves() ? Path::Duplication : Path::FallbackForNow;
}

OpenOutcome refusal_outcome(std::uint32_t hresult) {
    switch (hresult) {
        case duplication_errors::not_implemented:
        case duplication_errors::unsupported:
            return OpenOutcome::RefusedForGood;
        default:
            // Denied on another desktop, session disconnected, too many duplications, device
            // lost, or something not foreseen: worth another try later.
            return OpenOutcome::RefusedForNow;
    }
}
