#include "model/monitor_level.h"

#include <algorithm>

#include "model/settings.h"

MonitorLevel monitor_level(const Settings& settings, std::string_view key) {
    if (!settings.same_level) {
        const auto& own = settings.monitor_levels;
        const auto found = std::find_if(own.begin(), own.end(),
                                        [&](const MonitorLevel& l) { return l.key == key; });
        if (found != own.end()) return *found;
    }
    return MonitorLevel{std::string(key), settings.overlay_opacity, settings.ddc_brightness,
                        settings.ddc_contrast};
}

void set_monitor_level(Settings& settings, MonitorLevel level) {
    auto& own = settings.monitor_levels;
    const auto found = std::find_if(own.begin(), own.end(),
                                    [&](const MonitorLevel& l) { return l.key == level.key; });
    if (found != own.end()) {
        *found = std::move(level);
    } else {
        own.push_back(std::move(level));
    }
}
