#pragma once
// A VCP channel that speaks DDC/CI itself over a display's I2C bus (the NVAPI path), with the
// pacing a monitor needs between transactions.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "ddc/ddc_clock.h"
#include "ddc/vcp_channel.h"

// One display's DDC bus. Addresses are 7-bit; `offset` is sent after the address and before
// the data (it may be empty).
class I2cBus {
  public:
    virtual ~I2cBus() = default;
    virtual DdcStatus write(std::uint8_t address, std::span<const std::uint8_t> offset,
                            std::span<const std::uint8_t> data) = 0;
    virtual DdcStatus read(std::uint8_t address, std::span<const std::uint8_t> offset,
                           std::span<std::uint8_t> data) = 0;
};

class DdcCiChannel final : public VcpChannel {
  public:
    DdcCiChannel(std::unique_ptr<I2cBus> bus, DdcClock& clock)
        : bus_(std::move(bus)), clock_(clock) {}

    // Get VCP Feature: the request, 40 ms for the monitor to prepare, then the 11-byte reply.
    VcpReadResult read(VcpCode code) override;
    // Set VCP Feature: the request only; the monitor sends no reply.
    VcpWriteResult write(VcpCode code, std::uint16_t value) override;

  private:
    // Waits for what remains of the gap the last transaction asked for.
    void wait_for_gap();
    // Records the end of a transaction and the gap the next one must keep.
    void ended(bool success);

    std::unique_ptr<I2cBus> bus_;
    DdcClock& clock_;
    std::optional<DdcClock::time_point> last_end_;
    DdcClock::duration gap_{};
};
