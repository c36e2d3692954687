#pragma once
// An unbounded multi-producer queue between threads. Sending never blocks and never fails
// while a receiver exists; receiving is a non-blocking try, or a wait of bounded length. The
// lock lives only in here.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace channel_detail {
template <typename T>
struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> items;
    bool receiver_alive = true;
    std::function<void()> on_send;  // called after each send, outside the lock
};
}  // namespace channel_detail

template <typename T>
class ChannelReceiver;

template <typename T>
class ChannelSender {
public:
    ChannelSender() = default;
    explicit ChannelSender(std::shared_ptr<channel_detail::Shared<T>> shared)
        : shared_(std::move(shared)) {}

    // Queues a value. Returns false when there is no receiver any more.
    bool send(T value) const {
        if (!shared_) return false;
        std::function<void()> notify;
        {
            std::lock_guard lock(shared_->mutex);
            if (!shared_->receiver_alive) return false;
            shared_->items.push_back(std::move(value));
            notify = shared_->on_send;
        }
        shared_->arrived.notify_one();
        if (notify) notify();
        return true;
    }

private:
    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <typename T>
class ChannelReceiver {
public:
    ChannelReceiver() = default;
    explicit ChannelReceiver(std::shared_ptr<channel_detail::Shared<T>> shared)
        : shared_(std::move(shared)) {}
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
        release();
        shared_ = std::move(other.shared_);
        return *this;
    }
    ChannelReceiver(const ChannelReceiver&) = delete;
    ChannelReceiver& operator=(const ChannelReceiver&) = delete;
    ~ChannelReceiver() { release(); }

    // Takes the oldest value, or nothing when the queue is empty (or was never connected).
    std::optional<T> try_receive() {
        if (!shared_) return std::nullopt;
        std::lock_guard lock(shared_->mutex);
        if (shared_->items.empty()) return std::nullopt;
        T value = std::move(shared_->items.front());
        shared_->items.pop_front();
        return value;
    }

    // Takes the oldest value, waiting up to `limit` for one to arrive; nothing when none came.
    std::optional<T> receive_for(std::chrono::milliseconds limit) {
        if (!shared_) return std::nullopt;
        std::unique_lock lock(shared_->mutex);
        if (!shared_->arrived.wait_for(lock, limit, [&] { return !shared_->items.empty(); })) {
            return std::nullopt;
        }
        T value = std::move(shared_->items.front());
        shared_->items.pop_front();
        return value;
    }

    // Installs a callback run after every send (for waking a waiting consumer).
    void set_on_send(std::function<void()> notify) {
        if (!shared_) return;
        std::lock_guard lock(shared_->mutex);
        shared_->on_send = std::move(notify);
    }

private:
    void release() {
        if (!shared_) return;
        std::lock_guard lock(shared_->mutex);
        shared_->receiver_alive = false;
        shared_->items.clear();
    }
    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <typename T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel() {
    auto shared = std::make_shared<channel_detail::Shared<T>>();
    return {ChannelSender<T>(shared), ChannelReceiver<T>(shared)};
}
