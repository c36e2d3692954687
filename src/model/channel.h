#pragma once
// The two ends of a MessageQueue for a pair of threads: senders, copied to every producer, and
// the one receiver, whose going closes the queue (a send then fails, and nothing is kept for
// nobody).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "base/message_queue.h"

template <typename T>
class ChannelSender {
  public:
    ChannelSender() = default;
    explicit ChannelSender(std::shared_ptr<MessageQueue<T>> queue) : queue_(std::move(queue)) {}

    // Queues a value. Returns false when there is no receiver any more.
    bool send(T value) const { return queue_ && queue_->post(std::move(value)); }

  private:
    std::shared_ptr<MessageQueue<T>> queue_;
};

template <typename T>
class ChannelReceiver {
  public:
    ChannelReceiver() = default;
    explicit ChannelReceiver(std::shared_ptr<MessageQueue<T>> queue) : queue_(std::move(queue)) {}
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
        release();
        queue_ = std::move(other.queue_);
        return *this;
    }
    ChannelReceiver(const ChannelReceiver&) = delete;
    ChannelReceiver& operator=(const ChannelReceiver&) = delete;
    ~ChannelReceiver() { release(); }

    // Takes the oldest value, or nothing when the queue is empty (or was never connected).
    std::optional<T> try_receive() { return queue_ ? queue_->try_take() : std::nullopt; }

    // Takes the oldest value, waiting up to `limit` for one to arrive; nothing when none came.
    std::optional<T> receive_for(std::chrono::milliseconds limit) {
        return queue_ ? queue_->take_for(limit) : std::nullopt;
    }

    // Installs the call that wakes a waiting consumer after every send (and at once when
    // values already wait). It must not block.
    void set_on_send(std::function<void()> notify) {
        if (queue_) queue_->connect(std::move(notify));
    }

  private:
    void release() {
        if (queue_) queue_->close();
    }
    std::shared_ptr<MessageQueue<T>> queue_;
};

template <typename T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel() {
    auto queue = std::make_shared<MessageQueue<T>>();
    return {ChannelSender<T>(queue), ChannelReceiver<T>(queue)};
}
