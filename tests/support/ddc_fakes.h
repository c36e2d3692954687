#pragma once
// Fakes for the DDC/CI code: a clock that only moves when slept on, an I2C bus wired to a
// simulated monitor, and a VCP channel over a monitor whose values a test sets and reads.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddc/ddc_ci_channel.h"
#include "ddc/ddc_display.h"
#include "ddc/monitor_worker.h"
#include "support/standin_monitors.h"

class FakeClock final : public DdcClock {
  public:
    time_point now() override { return now_; }
    void sleep_for(duration span) override {
        sleeps.push_back(span);
        now_ += span;
    }
    void advance(duration span) { now_ += span; }
    [[nodiscard]] std::int64_t ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch())
            .count();
    }
    std::vector<duration> sleeps;

  private:
    time_point now_{std::chrono::seconds(1000)};
};

// Each bus call with the clock's time in milliseconds: "<ms> write 37 51 82 01 10 ac".
struct I2cRecord {
    std::int64_t at_ms;
    std::string call;
};

class FakeI2cBus final : public I2cBus {
  public:
    FakeI2cBus(StandinMonitor& monitor, FakeClock& clock, std::vector<I2cRecord>& records)
        : monitor_(monitor), clock_(clock), records_(records) {}

    DdcStatus write(std::uint8_t address, std::span<const std::uint8_t> offset,
                    std::span<const std::uint8_t> data) override;
    DdcStatus read(std::uint8_t address, std::span<const std::uint8_t> offset,
                   std::span<std::uint8_t> data) override;

    // Changes the next reply before it is read, to show how bad replies are handled.
    std::optional<std::pair<std::size_t, std::uint8_t>> corrupt_reply_byte;

  private:
    StandinMonitor& monitor_;
    FakeClock& clock_;
    std::vector<I2cRecord>& records_;
    std::optional<std::array<std::uint8_t, 11>> pending_;
};

// A monitor behind a fake channel. Everything done to it lands in `log`:
// "read(16)", "write(16,56)", "release".
struct FakeMonitor {
    std::string name = "fake";
    std::optional<MonitorIdentity> identity;  // given to its displays when set
    std::map<VcpCode, std::uint16_t> values{{VcpCode::Brightness, 50}, {VcpCode::Contrast, 50}};
    std::vector<VcpCode> refused;  // reads and writes of these fail
    bool failing = false;          // every read and write fails
    std::vector<std::string> log;
    // When set, each read and write is also noted here with the time it was made.
    std::function<DdcTime()> clock;
    std::vector<std::pair<DdcTime, std::string>> timeline;
    // When set, the release of the handle is also noted here as "release <name>", so that a
    // test can see the order across monitors.
    std::shared_ptr<std::vector<std::string>> journal;

    [[nodiscard]] std::vector<std::string> writes() const;
    [[nodiscard]] std::vector<std::string> reads() const;
};

// Without an identity the monitor is known by its name, as by a device path.
[[nodiscard]] DdcDisplay fake_display(std::shared_ptr<FakeMonitor> monitor,
                                      DdcBackend backend = DdcBackend::MonitorConfiguration,
                                      MonitorIdentity identity = {});

// An enumerator that lists the given monitors (those in `present`) each time it is called.
struct FakeDisplayList {
    std::vector<std::shared_ptr<FakeMonitor>> present;
    int enumerations = 0;
    std::shared_ptr<std::vector<std::string>> journal;  // notes "enumerate" when set
    DisplayEnumerator enumerator();
};
