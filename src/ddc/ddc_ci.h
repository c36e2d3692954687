#pragma once
// The DDC/CI messages the program exchanges with a monitor over its I2C bus, byte for byte.
//
// A request goes to the monitor's 7-bit address 0x37 (0x6E on the wire) and starts with the
// host's source address 0x51, then a length byte (0x80 | number of data bytes), the data and
// an XOR checksum over every byte including the destination 0x6E. A reply starts with the
// monitor's address 0x6E; its checksum takes the place of the destination with 0x50.

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

#include "ddc/vcp.h"

inline constexpr std::uint8_t DDC_CI_ADDRESS = 0x37;  // the monitor's DDC/CI address, 7-bit
inline constexpr std::uint8_t EDID_ADDRESS = 0x50;    // the monitor's EDID, 7-bit
inline constexpr std::uint8_t HOST_ADDRESS = 0x51;    // the host's source address

inline constexpr std::uint8_t GET_VCP_OPCODE = 0x01;
inline constexpr std::uint8_t GET_VCP_REPLY_OPCODE = 0x02;
inline constexpr std::uint8_t SET_VCP_OPCODE = 0x03;

// Length of the Get VCP Feature reply as read from the bus, source address included.
inline constexpr std::size_t GET_VCP_REPLY_SIZE = 11;

// The monitor needs this long to prepare its reply to a Get VCP Feature request.
inline constexpr std::chrono::milliseconds REPLY_DELAY{40};
// The gap a display needs after a transaction before it takes the next one.
inline constexpr std::chrono::milliseconds GAP_AFTER_SUCCESS{50};
inline constexpr std::chrono::milliseconds GAP_AFTER_FAILURE{40};

using GetVcpRequest = std::array<std::uint8_t, 5>;
using SetVcpRequest = std::array<std::uint8_t, 7>;

// XOR of `seed` and every byte.
[[nodiscard]] std::uint8_t ddc_checksum(std::uint8_t seed, std::span<const std::uint8_t> bytes);

// 0x51 0x82 0x01 code checksum.
[[nodiscard]] GetVcpRequest get_vcp_request(VcpCode code);
// 0x51 0x84 0x03 code high low checksum.
[[nodiscard]] SetVcpRequest set_vcp_request(VcpCode code, std::uint16_t value);

// Checks an 11-byte reply to a Get VCP Feature request for `code`: the length byte's high bit,
// the checksum, the reply opcode, the result code (0 no error, 1 unsupported VCP code) and the
// feature it answers; then reads the type and the two 16-bit values.
[[nodiscard]] VcpReadResult parse_get_vcp_reply(std::span<const std::uint8_t> reply, VcpCode code);
