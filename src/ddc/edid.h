#pragma once
// Telling monitors apart by their EDID, read over I2C at address 0x50.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t EDID_BLOCK_SIZE = 128;

// "ABC Name" from the manufacturer letters and the monitor name descriptor, or "ABC 0x1234"
// with the product code when the EDID names no monitor; empty for a block that is not a valid
// EDID base block (header or checksum wrong).
[[nodiscard]] std::string describe_edid(std::span<const std::uint8_t> edid);
