#pragma once
// Where the engine's report of the DDC/CI monitors goes: the window's list of monitors (a
// switch each, "not accepting changes" beside a monitor that refuses them). Called on the
// engine thread each time the report changes.

#include <vector>

#include "model/monitor_report.h"

// Delivers nothing yet: the window gets the report once engine-to-window messages carry it.
void report_monitors_to_window(const std::vector<MonitorReport>& monitors);
