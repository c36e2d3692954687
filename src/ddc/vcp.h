#pragma once
// VCP features, their values, and the outcome of one DDC/CI transaction.

#include <cstdint>
#include <string>

#include "base/result.h"

// The two MCCS features the program reads and writes.
enum class VcpCode : std::uint8_t { Brightness = 0x10, Contrast = 0x12 };

// The answer to a Get VCP Feature request. Values are raw: never scaled by `maximum`.
struct VcpReading {
    std::uint16_t current = 0;
    std::uint16_t maximum = 0;
    std::uint8_t code_type = 0;  // 0 = set parameter, 1 = momentary
    bool operator==(const VcpReading&) const = default;
};

// Why a transaction failed. Callers only tell success from failure and drop the error; the
// detail is there for tests and for whoever debugs a monitor.
struct DdcError {
    enum class Source : std::uint8_t {
        System,    // a Monitor Configuration call failed; `code` is the last-error value
        Protocol,  // the monitor's reply broke the DDC/CI rules
        Nvapi,     // an NVAPI call failed; `code` is its status
        Closed,    // the display no longer holds a handle
    };
    Source source = Source::Protocol;
    std::int64_t code = 0;
    std::string message;

    // The monitor answered, and it does not have the feature: asking again will not help.
    [[nodiscard]] bool unsupported() const {
        constexpr std::int64_t VCP_NOT_SUPPORTED = 0xC0262584;  // ERROR_GRAPHICS_DDCCI_...
        return (source == Source::Protocol && code == 1) ||
               (source == Source::System && code == VCP_NOT_SUPPORTED);
    }
};

// The outcome of a transaction: the reading, or for a write nothing, or the error.
using VcpReadResult = Result<VcpReading, DdcError>;
using DdcStatus = Result<void, DdcError>;
using VcpWriteResult = DdcStatus;

// A level as written to the monitor: rounded half away from zero and saturated to 0..65535;
// NaN gives 0. Every value the program writes passes through here.
[[nodiscard]] std::uint16_t to_vcp_value(float level);
