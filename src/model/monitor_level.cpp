#include "model/monitor_level.h"

#include "model/keyed_list.h"
#include "model/settings.h"

MonitorLevel monitor_level(const Settings& settings, std::string_view key) {
    if (!settings.same_level) {
        if (const MonitorLevel* own = find_by_key(settings.monitor_levels, key)) return *own;
    }
    return MonitorLevel{std::string(key), settings.overlay_opacity, settings.ddc_brightness,
                        settings.ddc_contrast};
}

void set_monitor_level(Settings& settings, MonitorLevel level) {
    put_by_key(settings.monitor_levels, std::move(level));
}
