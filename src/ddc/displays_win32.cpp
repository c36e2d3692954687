#include <windows.h>

#include "ddc/ddc_display.h"
#include "ddc/ddc_paths.h"

std::vector<DdcDisplay> enumerate_displays() {
    return merge_paths(monitor_configuration_displays(), nvapi_displays());
}

std::optional<DdcDisplay> open_first_display() {
    return keep_first(enumerate_displays());
}

DdcProbe probe_first_display() {
    return probe_display(open_first_display());
}
