#include "ddc/display_scanner.h"

#include <condition_variable>
#include <mutex>

#include "base/detached_thread.h"

struct DisplayScanner::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    DisplayEnumerator enumerate;
    std::function<void()> done;
    std::optional<DdcTime> due_at;  // when the next scan is due; nothing: none asked for
    std::optional<std::vector<DdcDisplay>> result;
    bool stop = false;
    bool threaded = true;  // scans on a thread of their own, not in step()
    bool running = false;  // a thread is waiting for a scan or scanning

    // Runs the scan due at `now`, if any, with the lock released meanwhile.
    bool scan_if_due(std::unique_lock<std::mutex>& lock, DdcTime now) {
        if (!due_at || now < *due_at) return false;
        due_at.reset();
        lock.unlock();
        std::vector<DdcDisplay> found = enumerate ? enumerate() : std::vector<DdcDisplay>{};
        lock.lock();
        std::optional<std::vector<DdcDisplay>> older = std::move(result);
        result = std::move(found);
        if (!stop && done) done();
        lock.unlock();
        older.reset();  // the handles of a list nobody took
        lock.lock();
        return true;
    }

    // A thread lives only while a scan is due or under way: an idle one would hold its
    // stack for nothing, and scans are rare (at start and after a change of displays).
    void start_thread_if_due(const std::shared_ptr<Shared>& self) {
        if (!threaded || running || stop || !due_at) {
            changed.notify_all();
            return;
        }
        // No thread: no monitor is found this time, as on a system without DDC/CI.
        if (start_detached_thread([self] { run(self); })) running = true;
    }

    static void run(std::shared_ptr<Shared> self) {
        std::unique_lock lock(self->mutex);
        while (!self->stop && self->due_at) {
            if (self->scan_if_due(lock, std::chrono::steady_clock::now())) continue;
            self->changed.wait_until(lock, *self->due_at);
        }
        self->running = false;
        std::optional<std::vector<DdcDisplay>> unused;
        if (self->stop) unused = std::move(self->result);
        lock.unlock();
    }
};

DisplayScanner::DisplayScanner(DisplayEnumerator enumerate, std::function<void()> done, Mode mode)
    : shared_(std::make_shared<Shared>()) {
    shared_->enumerate = std::move(enumerate);
    shared_->done = std::move(done);
    shared_->threaded = mode == Mode::Thread;
}

DisplayScanner::~DisplayScanner() {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    shared_->done = nullptr;
    shared_->changed.notify_all();
}

void DisplayScanner::scan_now() {
    std::lock_guard lock(shared_->mutex);
    shared_->due_at = DdcTime{};
    shared_->start_thread_if_due(shared_);
}

void DisplayScanner::scan_after(DdcTime now, DdcSpan settle) {
    std::lock_guard lock(shared_->mutex);
    // A scan asked for at once stays at once.
    if (shared_->due_at && *shared_->due_at <= now) return;
    shared_->due_at = now + settle;
    shared_->start_thread_if_due(shared_);
}

std::optional<std::vector<DdcDisplay>> DisplayScanner::take() {
    std::lock_guard lock(shared_->mutex);
    std::optional<std::vector<DdcDisplay>> r = std::move(shared_->result);
    shared_->result.reset();
    return r;
}

void DisplayScanner::step(DdcTime now) {
    std::unique_lock lock(shared_->mutex);
    shared_->scan_if_due(lock, now);
}
