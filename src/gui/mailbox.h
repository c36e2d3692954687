#pragma once
// Messages for a window's program from other threads. Any thread posts; the window, woken by
// the call it connected, takes them all on its own thread and hands them to `update` in the
// order they were posted. The queue owns every message until then, so nothing is lost or
// leaked whether the window exists yet, is busy, or is gone. The lock lives only in here.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace gui {

template <typename Message>
class Mailbox {
  public:
    // Queues the message and wakes the connected window; with no window connected it waits
    // for one.
    void post(Message message) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
        if (wake_) wake_();
    }

    // Everything posted so far, oldest first; the queue is empty afterwards.
    [[nodiscard]] std::vector<Message> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(queue_, {});
    }

    // Connects the call that wakes the window (it must not block: it runs under the lock, so
    // that once `connect({})` returns no call reaches a window that is gone). Wakes it at once
    // when messages already wait.
    void connect(std::function<void()> wake) {
        std::lock_guard lock(mutex_);
        wake_ = std::move(wake);
        if (wake_ && !queue_.empty()) wake_();
    }

  private:
    std::mutex mutex_;
    std::vector<Message> queue_;
    std::function<void()> wake_;
};

}  // namespace gui
