#include "engine/duplication_sampler.h"

#include "engine/duplication_errors.h"

DuplicationSampler::DuplicationSampler(std::unique_ptr<FrameSource> source,
                                       std::unique_ptr<PictureReader> fallback)
    : source_(std::move(source)), fallback_(std::move(fallback)) {}

DuplicationSampler::Path DuplicationSampler::path() const {
    if (!source_) return Path::FallbackForGood;
    if (!open_ && samples_before_attempt_ > 0) return Path::FallbackForNow;
    return Path::Duplication;
}

ColorMean DuplicationSampler::read_mean(int capture_width, int capture_height) {
    if (!source_) return from_fallback(capture_width, capture_height);
    if (!open_) {
        if (samples_before_attempt_ > 0) {
            --samples_before_attempt_;
            return from_fallback(capture_width, capture_height);
        }
        switch (source_->open()) {
            case OpenOutcome::Opened:
                open_ = true;
                pictured_since_open_ = false;
                break;
            case OpenOutcome::RefusedForGood:
                source_.reset();  // frees the graphics device too
                return from_fallback(capture_width, capture_height);
            case OpenOutcome::RefusedForNow:
                samples_before_attempt_ = samples_between_attempts;
                return from_fallback(capture_width, capture_height);
        }
    }
    switch (source_->acquire()) {
        case FrameStatus::NoNewFrame:
            return unchanged(capture_width, capture_height);
        case FrameStatus::PointerOnly:
            source_->release();
            return unchanged(capture_width, capture_height);
        case FrameStatus::Picture: {
            const std::optional<FrameMean> mean = source_->reduce(capture_width, capture_height);
            source_->release();
            if (!mean) break;
            pictured_since_open_ = true;
            const ColorMean colour{static_cast<float>(mean->red), static_cast<float>(mean->green),
                                   static_cast<float>(mean->blue)};
            last_ = Last{colour, capture_width, capture_height};
            return last_->colour;
        }
        case FrameStatus::AccessLost:
            // Made again on the next sample; its first frame is the whole current picture. A
            // duplication lost again before it gave a picture (a full-screen program that
            // keeps taking the screen) waits like a refusal, so the remaking does not repeat
            // every cycle.
            lose(pictured_since_open_ ? 0 : samples_between_attempts);
            return from_fallback(capture_width, capture_height);
        case FrameStatus::Failed:
            break;
    }
    lose(samples_between_attempts);
    return from_fallback(capture_width, capture_height);
}

ColorMean DuplicationSampler::unchanged(int capture_width, int capture_height) {
    // No frame has come since the duplication was made (or the area asked for is another):
    // there is no average to repeat yet.
    if (last_ && last_->capture_width == capture_width && last_->capture_height == capture_height) {
        return last_->colour;
    }
    return from_fallback(capture_width, capture_height);
}

void DuplicationSampler::lose(int samples_before_attempt) {
    open_ = false;
    last_.reset();
    samples_before_attempt_ = samples_before_attempt;
}

ColorMean DuplicationSampler::from_fallback(int capture_width, int capture_height) {
    return fallback_->read_mean(capture_width, capture_height);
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
