#pragma once
// Telling monitors apart by their EDID: read over I2C at address 0x50 on the NVAPI path, from
// the monitor's device key on the Monitor Configuration path.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t EDID_BLOCK_SIZE = 128;

// What the EDID base block says about the monitor.
struct EdidInfo {
    bool valid = false;        // header and checksum right; nothing else is set otherwise
    std::string manufacturer;  // three letters, "?" for a letter out of range
    std::uint16_t product_code = 0;
    std::uint32_t serial = 0;  // the 32-bit serial number, 0 when the maker gave none
    std::string serial_text;   // the serial number descriptor, empty without one
    std::string name;          // the monitor name descriptor, empty without one
};

[[nodiscard]] EdidInfo parse_edid(std::span<const std::uint8_t> edid);

// "ABC Name" from the manufacturer letters and the monitor name descriptor, or "ABC 0x1234"
// with the product code when the EDID names no monitor; empty for a block that is not a valid
// EDID base block (header or checksum wrong).
[[nodiscard]] std::string describe_edid(std::span<const std::uint8_t> edid);
[[nodiscard]] std::string describe_edid(const EdidInfo& info);
