#pragma once
// Monitors reachable over DDC/CI: one `DdcDisplay` per physical monitor and the list the system
// reports.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ddc/monitor_identity.h"
#include "ddc/vcp.h"
#include "ddc/vcp_channel.h"

// The path through which a display was found.
enum class DdcBackend : std::uint8_t { MonitorConfiguration, Nvapi };

// One physical monitor. Owns exactly one platform handle, released when the display is
// destroyed; movable, not copyable. Used by one thread at a time.
class DdcDisplay {
  public:
    // Without an identity, the description stands for one (as a device path would).
    DdcDisplay(DdcBackend backend, std::string description, std::unique_ptr<VcpChannel> channel,
               MonitorIdentity identity = {});
    DdcDisplay(DdcDisplay&&) noexcept = default;
    DdcDisplay& operator=(DdcDisplay&&) noexcept = default;
    DdcDisplay(const DdcDisplay&) = delete;
    DdcDisplay& operator=(const DdcDisplay&) = delete;
    ~DdcDisplay() = default;

    [[nodiscard]] DdcBackend backend() const { return backend_; }
    // Free text naming the monitor; the program never shows it.
    [[nodiscard]] const std::string& description() const { return description_; }
    [[nodiscard]] const MonitorIdentity& identity() const { return identity_; }
    [[nodiscard]] MonitorIdentity& identity() { return identity_; }

    VcpReadResult read(VcpCode code);
    VcpWriteResult write(VcpCode code, std::uint16_t value);

  private:
    DdcBackend backend_;
    std::string description_;
    std::unique_ptr<VcpChannel> channel_;
    MonitorIdentity identity_;
};

inline VcpReadResult read_vcp(DdcDisplay& display, VcpCode code) {
    return display.read(code);
}
inline VcpWriteResult write_vcp(DdcDisplay& display, VcpCode code, std::uint16_t value) {
    return display.write(code, value);
}

// One list of both paths: the Monitor Configuration entries, then the NVAPI entries that are
// not one of them by their EDID (each such pair counted once, the first entry kept and the
// other released at once), then twins told apart.
[[nodiscard]] std::vector<DdcDisplay> merge_paths(std::vector<DdcDisplay> system,
                                                  std::vector<DdcDisplay> vendor);

// Produces the current list of displays; the platform's is `enumerate_displays`.
using DisplayEnumerator = std::function<std::vector<DdcDisplay>()>;

// The platform's operations (Windows: Monitor Configuration entries first, then NVAPI, a
// monitor reached both ways listed once). Enumeration never reports an error and sends no VCP
// request.
[[nodiscard]] std::vector<DdcDisplay> enumerate_displays();
