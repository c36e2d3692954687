#include "ddc/monitor_worker.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "base/detached_thread.h"

using namespace std::chrono_literals;

DdcSpan retry_delay(int failures) {
    if (failures <= 1) return 100ms;
    if (failures == 2) return 500ms;
    if (failures == 3) return 2s;
    return 10s;
}

void TransferPlan::set_target(VcpCode code, std::uint16_t value, DdcSpan pace) {
    pace_ = pace;
    Feature& f = of(code);
    if (f.target == value) return;
    f.target = value;
    f.rewrite = false;
    f.write_failures = 0;
    f.write_retry_at = {};
}

void TransferPlan::stop() {
    for (Feature& f : features_) {
        f.target.reset();
        f.rewrite = false;
        f.write_failures = 0;
        f.write_retry_at = {};
        f.read_wanted = false;
        f.read_failures = 0;
        f.read_retry_at = {};
    }
}

void TransferPlan::request_read() {
    for (Feature& f : features_) {
        f.read_wanted = true;
        f.read_failures = 0;
        f.read_retry_at = {};
    }
}

void TransferPlan::rewrite() {
    for (Feature& f : features_) {
        if (!f.target) continue;
        f.rewrite = true;
        f.declined.reset();
        f.write_failures = 0;
        f.write_retry_at = {};
    }
}

void TransferPlan::retry_now() {
    for (Feature& f : features_) {
        f.write_failures = 0;
        f.write_retry_at = {};
        f.read_failures = 0;
        f.read_retry_at = {};
    }
}

DdcTime TransferPlan::write_allowed_at(const Feature& f) const {
    const DdcTime paced = last_write_end_ ? *last_write_end_ + pace_ : DdcTime{};
    return std::max(f.write_retry_at, paced);
}

std::optional<DdcTransfer> TransferPlan::due(DdcTime now) const {
    for (VcpCode code : {VcpCode::Brightness, VcpCode::Contrast}) {
        const Feature& f = of(code);
        if (f.read_wanted && now >= f.read_retry_at) {
            return DdcTransfer{DdcTransfer::Kind::Read, code, 0};
        }
    }
    // The feature not written last goes first, so that neither waits on the other.
    const VcpCode first =
        last_written_ == VcpCode::Brightness ? VcpCode::Contrast : VcpCode::Brightness;
    const VcpCode second = first == VcpCode::Brightness ? VcpCode::Contrast : VcpCode::Brightness;
    for (VcpCode code : {first, second}) {
        const Feature& f = of(code);
        if (f.write_wanted() && now >= write_allowed_at(f)) {
            return DdcTransfer{DdcTransfer::Kind::Write, code, *f.target};
        }
    }
    return std::nullopt;
}

std::optional<DdcTime> TransferPlan::next_time() const {
    std::optional<DdcTime> next;
    auto consider = [&next](DdcTime t) {
        if (!next || t < *next) next = t;
    };
    for (const Feature& f : features_) {
        if (f.read_wanted) consider(f.read_retry_at);
        if (f.write_wanted()) consider(write_allowed_at(f));
    }
    return next;
}

void TransferPlan::read_finished(VcpCode code, std::optional<std::uint16_t> value, DdcTime ended,
                                 bool unsupported) {
    Feature& f = of(code);
    f.last_failed = !value && !unsupported;
    if (value || unsupported) {
        if (value) f.known = value;
        f.read_wanted = false;
        f.read_failures = 0;
        return;
    }
    ++f.read_failures;
    f.read_retry_at = ended + retry_delay(f.read_failures);
}

void TransferPlan::write_finished(VcpCode code, std::uint16_t value, bool taken, DdcTime ended,
                                  bool unsupported) {
    Feature& f = of(code);
    last_write_end_ = ended;
    last_written_ = code;
    f.last_failed = !taken && !unsupported;
    if (!taken && unsupported) {
        f.known.reset();
        f.rewrite = false;
        f.write_failures = 0;
        if (f.target == value) f.declined = value;
        return;
    }
    if (taken) {
        f.known = value;
        f.read_wanted = false;  // what a read would tell is known now
        if (f.target == value) {
            f.rewrite = false;
            f.write_failures = 0;
        }
        return;
    }
    // What the monitor holds after a failed write is not known.
    f.known.reset();
    // A target that changed while the write was under way is tried at once.
    if (f.target != value) return;
    ++f.write_failures;
    f.write_retry_at = ended + retry_delay(f.write_failures);
}

MonitorState TransferPlan::state() const {
    MonitorState s;
    s.brightness = of(VcpCode::Brightness).known;
    s.contrast = of(VcpCode::Contrast).known;
    for (const Feature& f : features_) {
        if (f.last_failed && (f.write_wanted() || f.read_wanted)) s.accepting = false;
        if (f.read_wanted && f.read_failures == 0) s.reading = true;
    }
    return s;
}

std::optional<std::uint16_t> TransferPlan::target(VcpCode code) const {
    return of(code).target;
}

struct MonitorWorker::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    TransferPlan plan;
    std::optional<DdcDisplay> display;
    std::optional<DdcDisplay> replacement;
    std::function<void()> news;
    bool stop = false;

    // Makes one transfer that is due at `now`, with the lock released meanwhile. Returns false
    // when none was due.
    bool transfer_one(std::unique_lock<std::mutex>& lock, DdcTime now,
                      const std::function<DdcTime()>& clock) {
        const std::optional<DdcTransfer> t = plan.due(now);
        if (!t) return false;
        std::optional<DdcDisplay> held = std::move(display);
        lock.unlock();
        std::optional<std::uint16_t> read;
        bool unsupported = false;
        bool taken = false;
        if (held && t->kind == DdcTransfer::Kind::Read) {
            const VcpReadResult r = read_vcp(*held, t->code);
            if (r.ok()) {
                read = r.value().current;
            } else {
                unsupported = r.error().unsupported();
            }
        } else if (held) {
            const VcpWriteResult w = write_vcp(*held, t->code, t->value);
            taken = w.ok();
            unsupported = !taken && w.error().unsupported();
        }
        const DdcTime ended = clock();
        lock.lock();
        display = std::move(held);
        if (t->kind == DdcTransfer::Kind::Read) {
            plan.read_finished(t->code, read, ended, unsupported);
        } else {
            plan.write_finished(t->code, t->value, taken, ended, unsupported);
        }
        if (!stop && news) news();
        return true;
    }

    // Takes a fresh handle, if one came, releasing the old one with the lock released.
    void take_replacement(std::unique_lock<std::mutex>& lock) {
        if (!replacement) return;
        std::optional<DdcDisplay> old = std::move(display);
        display = std::move(replacement);
        replacement.reset();
        plan.retry_now();
        lock.unlock();
        old.reset();
        lock.lock();
    }

    static void run(std::shared_ptr<Shared> self) {
        const std::function<DdcTime()> clock = [] { return std::chrono::steady_clock::now(); };
        std::unique_lock lock(self->mutex);
        while (!self->stop) {
            self->take_replacement(lock);
            if (self->stop) break;
            if (self->transfer_one(lock, clock(), clock)) continue;
            if (const auto when = self->plan.next_time()) {
                self->changed.wait_until(lock, *when);
            } else {
                self->changed.wait(lock);
            }
        }
        std::optional<DdcDisplay> last = std::move(self->display);
        std::optional<DdcDisplay> unused = std::move(self->replacement);
        lock.unlock();
        // Both handles go here, on the worker's own thread.
    }
};

MonitorWorker::MonitorWorker(DdcDisplay display, std::function<void()> news, Mode mode)
    : shared_(std::make_shared<Shared>()) {
    shared_->display = std::move(display);
    shared_->news = std::move(news);
    if (mode == Mode::Stepped) return;
    if (!start_detached_thread([shared = shared_] { Shared::run(shared); })) {
        // No thread: the monitor is listed but nothing reaches it, as with a monitor that
        // does not answer.
        shared_->display.reset();
    }
}

MonitorWorker::~MonitorWorker() {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    shared_->news = nullptr;
    shared_->changed.notify_all();
}

void MonitorWorker::set_target(VcpCode code, std::uint16_t value, DdcSpan pace) {
    std::lock_guard lock(shared_->mutex);
    shared_->plan.set_target(code, value, pace);
    shared_->changed.notify_all();
}

void MonitorWorker::stop() {
    std::lock_guard lock(shared_->mutex);
    shared_->plan.stop();
    shared_->changed.notify_all();
}

void MonitorWorker::request_read() {
    std::lock_guard lock(shared_->mutex);
    shared_->plan.request_read();
    shared_->changed.notify_all();
}

void MonitorWorker::rewrite() {
    std::lock_guard lock(shared_->mutex);
    shared_->plan.rewrite();
    shared_->changed.notify_all();
}

void MonitorWorker::replace_display(DdcDisplay display) {
    std::lock_guard lock(shared_->mutex);
    shared_->replacement = std::move(display);
    shared_->changed.notify_all();
}

MonitorState MonitorWorker::state() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->plan.state();
}

std::optional<std::uint16_t> MonitorWorker::target(VcpCode code) const {
    std::lock_guard lock(shared_->mutex);
    return shared_->plan.target(code);
}

void MonitorWorker::step(DdcTime now) {
    std::unique_lock lock(shared_->mutex);
    shared_->take_replacement(lock);
    while (shared_->transfer_one(lock, now, [now] { return now; })) {
    }
}
