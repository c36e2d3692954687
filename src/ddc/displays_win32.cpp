#include <windows.h>

#include "ddc/ddc_display.h"
#include "ddc/ddc_paths.h"

std::vector<DdcDisplay> enumerate_displays() {
    std::vector<DdcDisplay> displays = monitor_configuration_displays();
    for (DdcDisplay& d : nvapi_displays()) displays.push_back(std::move(d));
    return displays;
}

std::optional<DdcDisplay> open_first_display() {
    return keep_first(enumerate_displays());
}

DdcProbe probe_first_display() {
    return probe_display(open_first_display());
}
