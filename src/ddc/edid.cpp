#include "ddc/edid.h"

#include <array>

#include "base/number_text.h"

namespace {

constexpr std::array<std::uint8_t, 8> EDID_HEADER{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr std::uint8_t MONITOR_NAME_TAG = 0xFC;
constexpr std::uint8_t SERIAL_TEXT_TAG = 0xFF;

bool valid_base_block(std::span<const std::uint8_t> edid) {
    if (edid.size() < EDID_BLOCK_SIZE) return false;
    for (std::size_t i = 0; i < EDID_HEADER.size(); ++i) {
        if (edid[i] != EDID_HEADER[i]) return false;
    }
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < EDID_BLOCK_SIZE; ++i)
        sum = static_cast<std::uint8_t>(sum + edid[i]);
    return sum == 0;
}

std::string manufacturer(std::span<const std::uint8_t> edid) {
    const unsigned packed = (edid[8] << 8) | edid[9];
    std::string letters;
    for (int shift : {10, 5, 0}) {
        const unsigned letter = (packed >> shift) & 0x1F;
        letters += (letter >= 1 && letter <= 26) ? static_cast<char>('A' + letter - 1) : '?';
    }
    return letters;
}

// The text of a display descriptor with this tag: up to 13 characters, ended by a line feed.
std::string descriptor_text(std::span<const std::uint8_t> edid, std::uint8_t tag) {
    for (std::size_t at = 54; at + 18 <= EDID_BLOCK_SIZE; at += 18) {
        const auto d = edid.subspan(at, 18);
        if (d[0] != 0 || d[1] != 0 || d[3] != tag) continue;
        std::string text;
        for (std::size_t i = 5; i < 18 && d[i] != 0x0A; ++i) {
            text += (d[i] >= 0x20 && d[i] < 0x7F) ? static_cast<char>(d[i]) : '?';
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    return {};
}

}  // namespace

EdidInfo parse_edid(std::span<const std::uint8_t> edid) {
    EdidInfo info;
    if (!valid_base_block(edid)) return info;
    info.valid = true;
    info.manufacturer = manufacturer(edid);
    info.product_code = static_cast<std::uint16_t>(edid[10] | (edid[11] << 8));
    info.serial =
        static_cast<std::uint32_t>(edid[12]) | (static_cast<std::uint32_t>(edid[13]) << 8) |
        (static_cast<std::uint32_t>(edid[14]) << 16) | (static_cast<std::uint32_t>(edid[15]) << 24);
    info.serial_text = descriptor_text(edid, SERIAL_TEXT_TAG);
    info.name = descriptor_text(edid, MONITOR_NAME_TAG);
    return info;
}

std::string describe_edid(const EdidInfo& info) {
    if (!info.valid) return {};
    std::string name = info.name;
    if (name.empty()) {
        name = "0x" + hex_text(info.product_code, 4);
    }
    return info.manufacturer + " " + name;
}

std::string describe_edid(std::span<const std::uint8_t> edid) {
    return describe_edid(parse_edid(edid));
}
