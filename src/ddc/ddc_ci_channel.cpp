#include "ddc/ddc_ci_channel.h"

#include <array>

#include "ddc/ddc_ci.h"

namespace {

// The source address travels where an I2C register offset would; the rest is data.
DdcStatus send_request(I2cBus& bus, std::span<const std::uint8_t> request) {
    return bus.write(DDC_CI_ADDRESS, request.first(1), request.subspan(1));
}

}  // namespace

void DdcCiChannel::wait_for_gap() {
    if (!last_end_) return;
    const DdcClock::time_point ready = *last_end_ + gap_;
    const DdcClock::time_point now = clock_.now();
    if (now < ready) clock_.sleep_for(ready - now);
}

void DdcCiChannel::ended(bool success) {
    last_end_ = clock_.now();
    gap_ = success ? GAP_AFTER_SUCCESS : GAP_AFTER_FAILURE;
}

VcpReadResult DdcCiChannel::read(VcpCode code) {
    wait_for_gap();
    const GetVcpRequest request = get_vcp_request(code);
    if (auto sent = send_request(*bus_, request); !sent.ok()) {
        ended(false);
        return fail(sent.error());
    }
    clock_.sleep_for(REPLY_DELAY);
    std::array<std::uint8_t, GET_VCP_REPLY_SIZE> reply{};
    if (auto received = bus_->read(DDC_CI_ADDRESS, {}, reply); !received.ok()) {
        ended(false);
        return fail(received.error());
    }
    VcpReadResult reading = parse_get_vcp_reply(reply, code);
    ended(reading.ok());
    return reading;
}

VcpWriteResult DdcCiChannel::write(VcpCode code, std::uint16_t value) {
    wait_for_gap();
    const SetVcpRequest request = set_vcp_request(code, value);
    VcpWriteResult sent = send_request(*bus_, request);
    ended(sent.ok());
    return sent;
}
