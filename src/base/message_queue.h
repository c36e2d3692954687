#pragma once
// The one queue between threads: any thread posts, one consumer takes, oldest first. Posting
// never blocks; taking is a try, a wait of bounded length, or everything at once. The
// consumer may connect a call that wakes it after each post, and closes the queue when it
// goes. The lock lives only in here.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

template <typename T>
class MessageQueue {
  public:
    // Queues `value` and wakes the consumer; with no consumer connected the value waits for
    // one. False (and the value dropped) once the consumer has closed the queue.
    bool post(T value) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return false;
            items_.push_back(std::move(value));
            if (wake_) wake_();
        }
        arrived_.notify_one();
        return true;
    }

    // The oldest value, or nothing when none waits.
    [[nodiscard]] std::optional<T> try_take() {
        std::lock_guard lock(mutex_);
        return pop();
    }

    // The oldest value, waiting up to `limit` for one to arrive; nothing when none came.
    [[nodiscard]] std::optional<T> take_for(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        (void)arrived_.wait_for(lock, limit, [&] { return !items_.empty(); });
        return pop();
    }

    // Everything posted so far, oldest first; the queue is empty afterwards.
    [[nodiscard]] std::vector<T> take_all() {
        std::lock_guard lock(mutex_);
        std::vector<T> all(std::make_move_iterator(items_.begin()),
                           std::make_move_iterator(items_.end()));
        items_.clear();
        return all;
    }

    // Connects the call that wakes the consumer; an empty call disconnects it (values then
    // wait again). The call must not block: it runs under the lock, so that once `connect({})`
    // returns no call reaches a consumer that is gone. It runs at once when values wait.
    void connect(std::function<void()> wake) {
        std::lock_guard lock(mutex_);
        wake_ = std::move(wake);
        if (wake_ && !items_.empty()) wake_();
    }

    // The consumer is gone for good: what waits is dropped, later posts are refused and
    // nothing is woken any more.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        items_.clear();
        wake_ = nullptr;
    }

  private:
    std::optional<T> pop() {
        if (items_.empty()) return std::nullopt;
        // Made in place: GCC 12's optimiser takes a copy made by the optional's own move
        // constructor, of an item holding an empty optional, for a read of what was never set.
        std::optional<T> value;
        value.emplace(std::move(items_.front()));
        items_.pop_front();
        return value;
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<T> items_;
    std::function<void()> wake_;
    bool closed_ = false;
};
