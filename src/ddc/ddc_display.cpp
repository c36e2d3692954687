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

std::optional<DdcDisplay> keep_first(std::vector<DdcDisplay> displays) {
    if (displays.empty()) return std::nullopt;
    for (std::size_t i = 1; i < displays.size(); ++i) {
        DdcDisplay released = std::move(displays[i]);  // its handle goes at the end of this scope
    }
    return std::move(displays.front());
}

void read_levels(DdcProbe& probe) {
    if (!probe.display) return;
    if (auto b = read_vcp(*probe.display, VcpCode::Brightness); b.ok()) {
        probe.brightness = probe.written_brightness = static_cast<float>(b.value().current);
    }
    if (auto c = read_vcp(*probe.display, VcpCode::Contrast); c.ok()) {
        probe.contrast = probe.written_contrast = static_cast<float>(c.value().current);
    }
}

DdcProbe probe_display(std::optional<DdcDisplay> display) {
    DdcProbe probe;
    probe.display = std::move(display);
    read_levels(probe);
    return probe;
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
