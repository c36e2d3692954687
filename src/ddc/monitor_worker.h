#pragma once
// One monitor's DDC/CI transfers, on a thread of its own: the engine hands it targets and never
// waits for a monitor. The newest target replaces one not yet written (latest wins); a value is
// written only when it differs from what is known to be on the monitor; writes keep the pace
// the caller asks for; a failed transfer is tried again after growing gaps until the monitor
// takes it or the target changes.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ddc/ddc_display.h"
#include "ddc/vcp.h"

using DdcTime = std::chrono::steady_clock::time_point;
using DdcSpan = std::chrono::steady_clock::duration;

// The gap before the next try after `failures` failures in a row (1 or more): 0.1 s, 0.5 s,
// 2 s, then every 10 s.
[[nodiscard]] DdcSpan retry_delay(int failures);

struct DdcTransfer {
    enum class Kind : std::uint8_t { Read, Write };
    Kind kind = Kind::Read;
    VcpCode code = VcpCode::Brightness;
    std::uint16_t value = 0;  // the value to write
    bool operator==(const DdcTransfer&) const = default;
};

// What is known of one monitor.
struct MonitorState {
    std::optional<std::uint16_t> brightness;  // the value known to be on the monitor
    std::optional<std::uint16_t> contrast;
    bool accepting = true;  // false while a write or a read it still owes keeps failing
    // A read was asked for and has not been tried yet: what is known may be about to change.
    bool reading = false;
    bool operator==(const MonitorState&) const = default;
};

// The decisions of a monitor's worker, without a thread or a clock: what to transfer next,
// and when. Reads come before writes (a read tells what need not be written); brightness and
// contrast take turns when both wait to be written.
class TransferPlan {
  public:
    // The value to bring the monitor to; `pace` is the least time from the end of one write to
    // the start of the next (so that, however long a transfer waits before it reaches the
    // monitor, the monitor sees at most one write per `pace`). A new target is tried at once,
    // whatever failed before.
    void set_target(VcpCode code, std::uint16_t value, DdcSpan pace);
    // Nothing more to do: no target, no read (what failed is not tried again).
    void stop();
    // Reads both features before anything else is written.
    void request_read();
    // Writes every target again, even where the monitor is known to hold it: after the monitor
    // may have reset itself (sleep, a power cycle).
    void rewrite();
    // What failed is tried again at once (a fresh handle to the monitor came).
    void retry_now();

    // The transfer to make at `now`, if one is due.
    [[nodiscard]] std::optional<DdcTransfer> due(DdcTime now) const;
    // When the next transfer falls due; nothing while there is nothing to do.
    [[nodiscard]] std::optional<DdcTime> next_time() const;

    // The outcome of a transfer `due` gave: a read's value (nothing when it failed; a monitor
    // that answered that it lacks the feature is not asked again), whether a write was taken,
    // and when the transfer ended.
    void read_finished(VcpCode code, std::optional<std::uint16_t> value, DdcTime ended,
                       bool unsupported = false);
    void write_finished(VcpCode code, std::uint16_t value, bool taken, DdcTime ended,
                        bool unsupported = false);

    [[nodiscard]] MonitorState state() const;
    [[nodiscard]] std::optional<std::uint16_t> target(VcpCode code) const;

  private:
    struct Feature {
        std::optional<std::uint16_t> target;
        std::optional<std::uint16_t> known;
        bool rewrite = false;
        bool read_wanted = false;
        bool last_failed = false;  // the last transfer of this feature failed
        // A target the monitor said it has no such feature for: not tried again.
        std::optional<std::uint16_t> declined;
        int write_failures = 0;
        DdcTime write_retry_at{};
        int read_failures = 0;
        DdcTime read_retry_at{};

        [[nodiscard]] bool write_wanted() const {
            return target && target != declined && (rewrite || known != target);
        }
    };
    Feature& of(VcpCode code) { return features_[code == VcpCode::Brightness ? 0 : 1]; }
    const Feature& of(VcpCode code) const { return features_[code == VcpCode::Brightness ? 0 : 1]; }
    [[nodiscard]] DdcTime write_allowed_at(const Feature& f) const;

    std::array<Feature, 2> features_;
    DdcSpan pace_{};
    std::optional<DdcTime> last_write_end_;
    VcpCode last_written_ = VcpCode::Contrast;  // so that brightness goes first
};

// A monitor's display and its plan, worked by a thread of its own (or, for tests, stepped by
// the caller). Every method returns at once, whatever the monitor is doing.
class MonitorWorker {
  public:
    enum class Mode : std::uint8_t { Thread, Stepped };

    // `news` is called on the worker's thread after each transfer ends, never after the worker
    // has been destroyed.
    MonitorWorker(DdcDisplay display, std::function<void()> news, Mode mode = Mode::Thread);
    // Does not wait: the thread ends after the transfer under way, if any, and releases the
    // display on its way out.
    ~MonitorWorker();
    MonitorWorker(const MonitorWorker&) = delete;
    MonitorWorker& operator=(const MonitorWorker&) = delete;

    void set_target(VcpCode code, std::uint16_t value, DdcSpan pace);
    void stop();
    void request_read();
    void rewrite();
    // A fresh handle to the same monitor (from a rescan): taken between two transfers, the old
    // one released then; what failed is tried again at once.
    void replace_display(DdcDisplay display);

    [[nodiscard]] MonitorState state() const;
    [[nodiscard]] std::optional<std::uint16_t> target(VcpCode code) const;

    // Stepped mode: makes every transfer due at `now`, on the caller's thread.
    void step(DdcTime now);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
