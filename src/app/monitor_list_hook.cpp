#include "app/monitor_list_hook.h"

void report_monitors_to_window(const std::vector<MonitorReport>& monitors) {
    (void)monitors;
}
