#pragma once
// The displays the system reports, for the list of monitors (see model/display_info.h).

#include <vector>

#include "model/display_info.h"

// Every display monitor in the system's order, each with its active monitor devices and the
// EDID the system keeps for them. Asks no monitor anything; any thread may call it.
[[nodiscard]] std::vector<SystemDisplay> system_displays();
