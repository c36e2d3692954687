#include <windows.h>

#include "ddc/ddc_display.h"
#include "ddc/ddc_paths.h"

std::vector<DdcDisplay> enumerate_displays() {
    return merge_paths(monitor_configuration_displays(), nvapi_displays());
}
