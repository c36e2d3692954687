#include "support/ddc_fakes.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (auto b : bytes) {
        char h[4];
        std::snprintf(h, sizeof h, " %02x", b);
        text += h;
    }
    return text;
}

Failure<DdcError> nack() {
    return fail(DdcError{DdcError::Source::Nvapi, -1, "No acknowledge"});
}

}  // namespace

DdcStatus FakeI2cBus::write(std::uint8_t address, std::span<const std::uint8_t> offset,
                            std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> bytes(offset.begin(), offset.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    char head[16];
    std::snprintf(head, sizeof head, "write %02x", address);
    records_.push_back({clock_.ms(), head + hex_bytes(bytes)});
    if (address != 0x37) return nack();
    DdcAnswer answer = answer_ddc_request(monitor_, bytes);
    if (!answer.accepted) return nack();
    pending_ = answer.reply;
    return {};
}

DdcStatus FakeI2cBus::read(std::uint8_t address, std::span<const std::uint8_t> offset,
                           std::span<std::uint8_t> data) {
    char head[16];
    std::snprintf(head, sizeof head, "read %02x", address);
    records_.push_back(
        {clock_.ms(), head + hex_bytes(offset) + " (" + std::to_string(data.size()) + ")"});
    if (address == 0x50) {
        const auto edid = standin_edid(monitor_);
        const std::size_t from = offset.empty() ? 0 : offset[0];
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = edid[(from + i) % edid.size()];
        return {};
    }
    if (address != 0x37 || !pending_ || monitor_.failing) return nack();
    auto reply = *pending_;
    pending_.reset();
    if (corrupt_reply_byte) {
        reply[corrupt_reply_byte->first] = corrupt_reply_byte->second;
        corrupt_reply_byte.reset();
    }
    std::copy_n(reply.begin(), std::min(reply.size(), data.size()), data.begin());
    return {};
}

std::vector<std::string> FakeMonitor::writes() const {
    std::vector<std::string> w;
    for (const auto& l : log) {
        if (l.rfind("write", 0) == 0) w.push_back(l);
    }
    return w;
}

std::vector<std::string> FakeMonitor::reads() const {
    std::vector<std::string> r;
    for (const auto& l : log) {
        if (l.rfind("read", 0) == 0) r.push_back(l);
    }
    return r;
}

namespace {

class FakeChannel final : public VcpChannel {
  public:
    explicit FakeChannel(std::shared_ptr<FakeMonitor> monitor) : m_(std::move(monitor)) {}
    ~FakeChannel() override {
        m_->log.push_back("release");
        if (m_->journal) m_->journal->push_back("release " + m_->name);
    }

    VcpReadResult read(VcpCode code) override {
        note("read(" + std::to_string(static_cast<int>(code)) + ")");
        if (refused(code)) return fail(DdcError{DdcError::Source::System, 31, "refused"});
        return VcpReading{m_->values[code], 100, 0};
    }
    VcpWriteResult write(VcpCode code, std::uint16_t value) override {
        note("write(" + std::to_string(static_cast<int>(code)) + "," + std::to_string(value) + ")");
        if (refused(code)) return fail(DdcError{DdcError::Source::System, 31, "refused"});
        m_->values[code] = value;
        return {};
    }

  private:
    void note(const std::string& what) {
        m_->log.push_back(what);
        if (m_->clock) m_->timeline.emplace_back(m_->clock(), what);
    }
    bool refused(VcpCode code) const {
        return m_->failing ||
               std::find(m_->refused.begin(), m_->refused.end(), code) != m_->refused.end();
    }
    std::shared_ptr<FakeMonitor> m_;
};

}  // namespace

DdcDisplay fake_display(std::shared_ptr<FakeMonitor> monitor, DdcBackend backend,
                        MonitorIdentity identity) {
    std::string name = monitor->name;
    if (identity.key.empty() && monitor->identity) identity = *monitor->identity;
    return DdcDisplay(backend, name, std::make_unique<FakeChannel>(std::move(monitor)),
                      std::move(identity));
}

DisplayEnumerator FakeDisplayList::enumerator() {
    return [this] {
        ++enumerations;
        if (journal) journal->push_back("enumerate");
        std::vector<DdcDisplay> displays;
        for (const auto& m : present) displays.push_back(fake_display(m));
        return displays;
    };
}
