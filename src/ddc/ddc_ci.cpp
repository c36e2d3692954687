#include "ddc/ddc_ci.h"

#include <string>

namespace {

constexpr std::uint8_t WRITE_ADDRESS = DDC_CI_ADDRESS << 1;  // 0x6E
constexpr std::uint8_t REPLY_CHECKSUM_SEED = 0x50;

Failure<DdcError> protocol_error(std::string message, std::int64_t code = 0) {
    return fail(DdcError{DdcError::Source::Protocol, code, std::move(message)});
}

}  // namespace

std::uint8_t ddc_checksum(std::uint8_t seed, std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = seed;
    for (std::uint8_t b : bytes) sum ^= b;
    return sum;
}

GetVcpRequest get_vcp_request(VcpCode code) {
    GetVcpRequest r{HOST_ADDRESS, 0x82, GET_VCP_OPCODE, static_cast<std::uint8_t>(code), 0};
    r[4] = ddc_checksum(WRITE_ADDRESS, std::span(r).first(4));
    return r;
}

SetVcpRequest set_vcp_request(VcpCode code, std::uint16_t value) {
    SetVcpRequest r{HOST_ADDRESS,
                    0x84,
                    SET_VCP_OPCODE,
                    static_cast<std::uint8_t>(code),
                    static_cast<std::uint8_t>(value >> 8),
                    static_cast<std::uint8_t>(value & 0xFF),
                    0};
    r[6] = ddc_checksum(WRITE_ADDRESS, std::span(r).first(6));
    return r;
}

VcpReadResult parse_get_vcp_reply(std::span<const std::uint8_t> reply, VcpCode code) {
    if (reply.size() != GET_VCP_REPLY_SIZE) return protocol_error("Reply of unexpected size");
    if ((reply[1] & 0x80) == 0) return protocol_error("Reply length byte lacks its high bit");
    if (ddc_checksum(REPLY_CHECKSUM_SEED, reply.first(10)) != reply[10]) {
        return protocol_error("Reply checksum mismatch");
    }
    if (reply[2] != GET_VCP_REPLY_OPCODE)
        return protocol_error("Reply opcode is not 0x02", reply[2]);
    if (reply[3] == 1) return protocol_error("Unsupported VCP code", 1);
    if (reply[3] != 0) {
        return protocol_error("DDC/CI result code " + std::to_string(reply[3]), reply[3]);
    }
    // A reply about another feature would hand the caller a value that is not the one asked.
    if (reply[4] != static_cast<std::uint8_t>(code)) {
        return protocol_error("Reply answers another VCP code", reply[4]);
    }
    VcpReading reading;
    reading.code_type = reply[5];
    reading.maximum = static_cast<std::uint16_t>(reply[6] * 256 + reply[7]);
    reading.current = static_cast<std::uint16_t>(reply[8] * 256 + reply[9]);
    return reading;
}
