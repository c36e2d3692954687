#pragma once
// The two platform paths to DDC/CI monitors. Each lists what it finds and drops its own
// errors: a failure on one path never costs the other its entries.

#include <string>
#include <vector>

#include "ddc/ddc_display.h"
#include "ddc/edid.h"

// Every physical monitor the Monitor Configuration API (dxva2.dll) reports, display monitor by
// display monitor in the system's order; nothing at all when any of its calls fails.
[[nodiscard]] std::vector<DdcDisplay> monitor_configuration_displays();

// Every display connected to a physical NVIDIA GPU (at most 64 GPUs), through NVAPI
// (nvapi64.dll); nothing when the library is missing or does not initialise.
[[nodiscard]] std::vector<DdcDisplay> nvapi_displays();

// The EDID the system keeps for a monitor device (by its interface path), under its Enum key;
// an invalid one when there is none (a virtual display, a driver that does not store it).
[[nodiscard]] EdidInfo stored_edid(const std::string& interface_path);
