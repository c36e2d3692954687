#pragma once
// What the display logic needs of one monitor's platform handle: read a feature, write a
// feature. Destroying the channel releases the handle.

#include <cstdint>

#include "ddc/vcp.h"

class VcpChannel {
  public:
    virtual ~VcpChannel() = default;
    // Synchronous: both return once the monitor transaction has ended.
    virtual VcpReadResult read(VcpCode code) = 0;
    virtual VcpWriteResult write(VcpCode code, std::uint16_t value) = 0;
};
