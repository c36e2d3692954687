// What a start begins with, from the settings file and the monitor's own levels.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "model/settings_file.h"

namespace {

SettingsFileRead read(const std::string& bytes) {
    return {SettingsFileState::Read, parse_settings(bytes), {}};
}

}  // namespace

TEST(StartingSettings, RememberedSettingsWithTheMonitorsOwnLevelsUnlessDimmedByHandOverDdc) {
    struct Case {
        const char* name;
        SettingsFileRead file;
        float brightness, contrast;  // what the settings begin with
    };
    const Case cases[] = {
        {"overlay: the monitor's own levels", read("overlay_opacity=30\nddc_brightness=20\n"), 70,
         55},
        {"automatic DDC/CI: the monitor's own",
         read("dim_mode=ddc_ci\nauto_ddc=true\nddc_brightness=20\nddc_contrast=30\n"), 70, 55},
        {"DDC/CI by hand: the remembered levels, written to it at once",
         read("dim_mode=ddc_ci\nddc_brightness=20\nddc_contrast=30\n"), 20, 30},
        {"no file", {SettingsFileState::Missing, {}, {}}, 70, 55},
        {"unreadable file", {SettingsFileState::Unreadable, {}, {}}, 70, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings file first; the monitor's levels once the engine has found it.
        Settings s = c.file.content.settings;
        adopt_monitor_levels(s, {70, 55});
        EXPECT_EQ(s.ddc_brightness, c.brightness);
        EXPECT_EQ(s.ddc_contrast, c.contrast);
        // Everything else is as remembered.
        Settings rest = s;
        rest.ddc_brightness = c.file.content.settings.ddc_brightness;
        rest.ddc_contrast = c.file.content.settings.ddc_contrast;
        EXPECT_EQ(rest, c.file.content.settings);
    }
}
