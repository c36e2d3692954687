#pragma once
// An EDID stored for the primary display's monitor device, where a display driver keeps it
// (its device key's "Device Parameters\EDID" in the registry), so that the Monitor
// Configuration path knows the monitor by it. Taken away again when the object goes. Wine
// writes the key anew only when its display settings change.

#include <array>
#include <cstdint>
#include <string>

class StoredEdid {
  public:
    explicit StoredEdid(const std::array<std::uint8_t, 128>& edid);
    ~StoredEdid();
    StoredEdid(const StoredEdid&) = delete;
    StoredEdid& operator=(const StoredEdid&) = delete;
    [[nodiscard]] bool stored() const { return stored_; }

  private:
    std::wstring key_;
    bool stored_ = false;
};
