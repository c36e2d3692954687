#include "ddc/ddc_display.h"

namespace {

Failure<DdcError> closed() {
    return fail(DdcError{DdcError::Source::Closed, 0, "Display holds no handle"});
}

}  // namespace

DdcDisplay::DdcDisplay(DdcBackend backend, std::string description,
                       std::unique_ptr<VcpChannel> channel, MonitorIdentity identity)
    : backend_(backend),
      description_(std::move(description)),
      channel_(std::move(channel)),
      identity_(std::move(identity)) {
    if (identity_.key.empty()) identity_ = make_identity(EdidInfo{}, description_, description_);
}

VcpReadResult DdcDisplay::read(VcpCode code) {
    if (!channel_) return closed();
    return channel_->read(code);
}

VcpWriteResult DdcDisplay::write(VcpCode code, std::uint16_t value) {
    if (!channel_) return closed();
    return channel_->write(code, value);
}

std::vector<DdcDisplay> merge_paths(std::vector<DdcDisplay> system,
                                    std::vector<DdcDisplay> vendor) {
    std::vector<bool> matched(system.size(), false);
    std::vector<DdcDisplay> merged = std::move(system);
    for (DdcDisplay& d : vendor) {
        bool same = false;
        for (std::size_t i = 0; i < matched.size() && !same; ++i) {
            same = !matched[i] && d.identity().from_edid && merged[i].identity().from_edid &&
                   merged[i].identity().key == d.identity().key;
            if (same) matched[i] = true;
        }
        if (same) {
            DdcDisplay released = std::move(d);  // its handle goes at the end of this scope
            continue;
        }
        merged.push_back(std::move(d));
    }
    std::vector<MonitorIdentity*> identities;
    for (DdcDisplay& d : merged) identities.push_back(&d.identity());
    tell_twins_apart(identities);
    return merged;
}
