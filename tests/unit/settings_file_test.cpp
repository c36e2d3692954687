#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "model/settings_file.h"

namespace {

struct ReadCase {
    const char* name;
    std::string bytes;
    std::function<void(Settings&)> expected;  // applied to the defaults
    bool has_auto_start;
};

const auto nothing = [](Settings&) {};

// Each file reads as its case expects, and what was read is written back as it reads.
void expect_reads(const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFileContent expected;
        c.expected(expected.settings);
        EXPECT_EQ(parse_settings(c.bytes), expected);
        EXPECT_EQ(parse_settings(format_settings(expected.settings)).settings, expected.settings);
    }
}

// A file as the program writes it, for settings other than the defaults.
Settings everything_changed() {
    Settings s;
    s.ddc_brightness = 35;
    s.ddc_contrast = 300;  // a monitor with a scale beyond 100
    s.ddc_dark_level = 10;
    s.ddc_bright_level = 90;
    s.overlay_opacity = 30;
    s.warmth_intensity = 12.5f;
    s.overlay_dark_level = 5;
    s.overlay_bright_level = 60;
    s.dim_mode = DimMode::DdcCi;
    s.auto_ddc = true;
    s.auto_overlay = true;
    s.blue_light_enabled = true;
    s.start_with_windows = true;
    s.minimize_to_tray = true;
    s.ddc_warning_acknowledged = true;
    s.ddc_excluded_monitors = {"edid:DEL-A0B1-0001E240", "path:\\\\?\\DISPLAY#X,1%", "Écran 2"};
    s.shortcuts[0].reset();  // cleared by the user
    s.shortcuts[1] = Shortcut{modifier_ctrl | modifier_shift, 0x78};
    s.shortcuts[2] = Shortcut{modifier_win | modifier_alt, 'P'};
    s.same_level = false;
    s.below_minimum = true;
    s.monitor_levels = {{"edid:DEL-A0B1-0001E240", 20, -35.5f, 60},
                        {"path:\\\\?\\DISPLAY#X,1;%", 0, 70, 300}};
    s.schedule.enabled = true;
    s.schedule.bounds = NightBounds::Sun;
    s.schedule.night_begins_minute = 21 * 60 + 30;
    s.schedule.night_ends_minute = 6 * 60 + 5;
    s.schedule.location = {-33.9249, 18.4241};
    s.schedule.transition_minutes = 45;
    s.schedule.day_level = 10;
    s.schedule.night_level = 62.5f;
    s.schedule.day_warmth = 0;
    s.schedule.night_warmth = 70;
    s.schedule.monitor_levels = {{"edid:DEL-A0B1-0001E240", 5, 80.5f},
                                 {"path:\\\\?\\DISPLAY#X,1;%", 0, 100}};
    s.presence.idle = {true, 3, 35};
    s.presence.programs = {{"game.exe", ProgramAction::Pause, 0},
                           {"Photo Editor.exe", ProgramAction::UseLevel, 30},
                           {"a,b.exe", ProgramAction::Pause, 0}};
    s.presence.pause_when_full_screen = true;
    HandChange hand;
    hand.level = 20;
    hand.warmth = 7.5f;
    hand.monitor_levels = {{"path:\\\\?\\DISPLAY#X,1;%", 35}};
    hand.set_at = {{2027, 1, 3}, 23 * 3600 + 4 * 60 + 5, 60};
    s.hand_change = hand;
    return s;
}

}  // namespace

TEST(SettingsFile, ReadingRules) {
    const std::vector<ReadCase> cases = {
        {"empty", "", nothing, false},
        {"only white space", " \t\n\r\n  \n", nothing, false},
        {"an older copy's two lines", "auto_start=true\nclose_to_tray=true\n",
         [](Settings& s) { s.start_with_windows = s.minimize_to_tray = true; }, true},
        {"false is a value too", "auto_start=false\nclose_to_tray=false\n", nothing, true},
        {"no final line feed", "auto_start=true\nclose_to_tray=true",
         [](Settings& s) { s.start_with_windows = s.minimize_to_tray = true; }, true},
        {"order does not matter", "overlay_opacity=30\nauto_start=true\n",
         [](Settings& s) { s.overlay_opacity = 30, s.start_with_windows = true; }, true},
        {"white space around line, key and value",
         "  \tauto_start = true \t\n\xC2\xA0overlay_opacity\xE3\x80\x80=\t25\n",
         [](Settings& s) { s.start_with_windows = true, s.overlay_opacity = 25; }, true},
        {"CR LF endings", "auto_start=true\r\nblue_light_enabled=true\r\n",
         [](Settings& s) { s.start_with_windows = s.blue_light_enabled = true; }, true},
        {"a byte-order mark before the first line (Notepad)",
         "\xEF\xBB\xBF"
         "auto_start=true\nclose_to_tray=true\n",
         [](Settings& s) { s.start_with_windows = s.minimize_to_tray = true; }, true},
        {"the later good line wins",
         "overlay_opacity=10\noverlay_opacity=20\nauto_start=true\nauto_start=false\n",
         [](Settings& s) { s.overlay_opacity = 20; }, true},
        {"a bad value keeps the earlier good one", "overlay_opacity=10\noverlay_opacity=lots\n",
         [](Settings& s) { s.overlay_opacity = 10; }, false},
        {"bad values are ignored key by key",
         "auto_start=yes\nclose_to_tray=true\noverlay_opacity=101\nwarmth_intensity=-1\n"
         "ddc_dark_level=nan\nddc_bright_level=inf\noverlay_dark_level=5%\ndim_mode=DDC\n"
         "auto_overlay=TRUE\noverlay_bright_level=\nddc_brightness=70000\nwarmth_intensity=+3\n",
         [](Settings& s) { s.minimize_to_tray = true; }, false},
        {"an invalid UTF-8 line is ignored on its own",
         "auto_start=true\n\xFF\noverlay_opacity=30\xC0\xAF\nclose_to_tray=true\n",
         [](Settings& s) { s.start_with_windows = s.minimize_to_tray = true; }, true},
        {"unknown keys, comments and garbage",
         "theme=dark\n# mine\nclose_to_tray=true\n\x01\x02\n=true\nauto_start\n",
         [](Settings& s) { s.minimize_to_tray = true; }, false},
        {"capitals are another key", "AUTO_START=true\nDim_Mode=ddc_ci\n", nothing, false},
        {"NUL inside the value", std::string("auto_start=true\0", 16) + "\n", nothing, false},
        {"fractions and both methods", "warmth_intensity=12.5\ndim_mode=ddc_ci\n",
         [](Settings& s) { s.warmth_intensity = 12.5f, s.dim_mode = DimMode::DdcCi; }, false},
        {"the monitor's own scale", "ddc_contrast=300\n", [](Settings& s) { s.ddc_contrast = 300; },
         false},
        {"the DDC/CI warning", "ddc_warning_acknowledged=true\n",
         [](Settings& s) { s.ddc_warning_acknowledged = true; }, false},
        {"monitors left out, escapes in either case",
         "ddc_excluded_monitors=edid:AAA-0001-00000001,path:a%2cb%2C%25%C3%89\n",
         [](Settings& s) {
             s.ddc_excluded_monitors = {"edid:AAA-0001-00000001", "path:a,b,%\xC3\x89"};
         },
         false},
        {"an empty list", "ddc_excluded_monitors=path:a\nddc_excluded_monitors=\n",
         [](Settings& s) { s.ddc_excluded_monitors.clear(); }, false},
        {"a bad list keeps the earlier good one",
         "ddc_excluded_monitors=path:a\nddc_excluded_monitors=a,,b\nddc_excluded_monitors=a,\n"
         "ddc_excluded_monitors=%4\nddc_excluded_monitors=%G0\nddc_excluded_monitors=a b\n"
         "ddc_excluded_monitors=\xC3\x89\nddc_excluded_monitors=,\n",
         [](Settings& s) { s.ddc_excluded_monitors = {"path:a"}; }, false},
        {"shortcuts: any case and spacing, an empty one cleared",
         "shortcut_darker= ctrl + ALT + f12\nshortcut_brighter=\nshortcut_pause=Win+Num7\n",
         [](Settings& s) {
             s.shortcuts[0] = Shortcut{modifier_ctrl | modifier_alt, 0x7B};
             s.shortcuts[1].reset();
             s.shortcuts[2] = Shortcut{modifier_win, 0x67};
         },
         false},
        {"an older file: every monitor at the shared levels", "ddc_brightness=40\n",
         [](Settings& s) { s.ddc_brightness = 40; }, false},
        {"levels per monitor, below the minimum",
         "same_level=false\nbelow_minimum=true\nddc_brightness=-20\nddc_dark_level=-100\n"
         "monitor_levels=edid:AAA-0001-00000001;10;-50;40,path:a%3Bb%2C%25%C3%89;90.5;300;0\n",
         [](Settings& s) {
             s.same_level = false;
             s.below_minimum = true;
             s.ddc_brightness = -20;
             s.ddc_dark_level = -100;
             s.monitor_levels = {{"edid:AAA-0001-00000001", 10, -50, 40},
                                 {"path:a;b,%\xC3\x89", 90.5f, 300, 0}};
         },
         false},
        {"of one monitor twice the later counts; an empty list",
         "monitor_levels=k;1;2;3,j;0;0;0,k;4;5;6\nmonitor_levels=\n"
         "monitor_levels=k;1;2;3,j;0;0;0,k;4;5;6\n",
         [](Settings& s) {
             s.monitor_levels = {{"k", 4, 5, 6}, {"j", 0, 0, 0}};
         },
         false},
        {"a bad item keeps the earlier good line",
         "monitor_levels=k;1;2;3\nmonitor_levels=k;1;2\nmonitor_levels=k;1;2;3;4\n"
         "monitor_levels=;1;2;3\nmonitor_levels=k;101;2;3\nmonitor_levels=k;1;-101;3\n"
         "monitor_levels=k;1;2;-1\nmonitor_levels=k;1;2;3,\nmonitor_levels=k;x;2;3\n"
         "monitor_levels=k;1;2;3,,j;1;2;3\nmonitor_levels=k\xC3\x89;1;2;3\n"
         "ddc_brightness=-101\nddc_contrast=-1\nsame_level=no\n",
         [](Settings& s) {
             s.monitor_levels = {{"k", 1, 2, 3}};
         },
         false},
        {"a shortcut that cannot be held keeps the one before",
         "shortcut_darker=Shift+A\nshortcut_darker=Ctrl\nshortcut_darker=Ctrl+Ctrl+A\n"
         "shortcut_darker=Ctrl+Nope\nshortcut_darker=A\nshortcut_brighter=Ctrl+Alt+Key 0x00\n",
         nothing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFileContent expected;
        c.expected(expected.settings);
        expected.has_auto_start = c.has_auto_start;
        EXPECT_EQ(parse_settings(c.bytes), expected);
    }
}

TEST(SettingsFile, FirstTwoLinesAreTheOnesOlderCopiesRead) {
    for (bool start : {false, true}) {
        for (bool tray : {false, true}) {
            Settings s = everything_changed();
            s.start_with_windows = start;
            s.minimize_to_tray = tray;
            const std::string text = format_settings(s);
            const std::string two = std::string("auto_start=") + (start ? "true" : "false") +
                                    "\nclose_to_tray=" + (tray ? "true" : "false") + "\n";
            EXPECT_EQ(text.substr(0, two.size()), two);
        }
    }
}

TEST(SettingsFile, WrittenTextIsExact) {
    EXPECT_EQ(format_settings(everything_changed()),
              "auto_start=true\n"
              "close_to_tray=true\n"
              "dim_mode=ddc_ci\n"
              "auto_overlay=true\n"
              "overlay_opacity=30\n"
              "overlay_dark_level=5\n"
              "overlay_bright_level=60\n"
              "auto_ddc=true\n"
              "ddc_brightness=35\n"
              "ddc_contrast=300\n"
              "ddc_dark_level=10\n"
              "ddc_bright_level=90\n"
              "blue_light_enabled=true\n"
              "warmth_intensity=12.5\n"
              "ddc_warning_acknowledged=true\n"
              "ddc_excluded_monitors=edid:DEL-A0B1-0001E240,path:\\\\?\\DISPLAY#X%2C1%25,"
              "%C3%89cran%202\n"
              "shortcut_darker=\n"
              "shortcut_brighter=Ctrl+Shift+F9\n"
              "shortcut_pause=Alt+Win+P\n"
              "same_level=false\n"
              "below_minimum=true\n"
              "monitor_levels=edid:DEL-A0B1-0001E240;20;-35.5;60,"
              "path:\\\\?\\DISPLAY#X%2C1%3B%25;0;70;300\n"
              "schedule_enabled=true\n"
              "schedule_night_bounds=sun\n"
              "schedule_night_begins=21:30\n"
              "schedule_night_ends=06:05\n"
              "schedule_latitude=-33.9249\n"
              "schedule_longitude=18.4241\n"
              "schedule_transition_minutes=45\n"
              "schedule_day_level=10\n"
              "schedule_night_level=62.5\n"
              "schedule_day_warmth=0\n"
              "schedule_night_warmth=70\n"
              "idle_enabled=true\n"
              "idle_minutes=3\n"
              "idle_dim_by=35\n"
              "program_rules=game.exe:pause,Photo%20Editor.exe:30,a%2Cb.exe:pause\n"
              "pause_when_full_screen=true\n"
              "schedule_monitor_levels=edid:DEL-A0B1-0001E240;5;80.5,"
              "path:\\\\?\\DISPLAY#X%2C1%3B%25;0;100\n"
              "schedule_hand_change=2027-01-03T23:04:05+01:00;20;7.5,"
              "path:\\\\?\\DISPLAY#X%2C1%3B%25;35\n");
}

TEST(SettingsFile, WhatIsSavedReadsBack) {
    Settings odd;
    odd.overlay_opacity = 33.3333f;  // not a whole step: every digit it needs
    odd.ddc_brightness = 0.0001f;
    for (const Settings& s : {Settings{}, everything_changed(), odd}) {
        const SettingsFileContent read = parse_settings(format_settings(s));
        EXPECT_EQ(read.settings, s);
        EXPECT_TRUE(read.has_auto_start);
    }
}

// A level as a file holds it reads and is written back byte for byte; a bad one is refused
// and the setting keeps its default.
TEST(SettingsFile, LevelsReadAndWriteBackByteForByte) {
    // The line the program writes for `key` after reading "key=value".
    const auto written = [](std::string_view key, std::string_view value) {
        std::string line(key);
        line += '=';
        const std::string text =
            format_settings(parse_settings(line + std::string(value)).settings);
        const std::size_t at = text.find('\n' + line) + 1;
        return text.substr(at, text.find('\n', at) - at);
    };
    const char* kept[] = {"0",     "1",        "5",   "40",    "99",    "100",
                          "12.5",  "33.3",     "0.1", "0.5",   "99.99", "7.25",
                          "0.001", "66.66667", "-0",  "1e-05", "1e-45"};
    for (const char* value : kept) {
        for (std::string_view key : {"overlay_opacity", "warmth_intensity", "ddc_dark_level"}) {
            EXPECT_EQ(written(key, value), std::string(key) + "=" + value);
        }
    }
    for (const char* value : {"300", "65535", "4096.5"}) {
        EXPECT_EQ(written("ddc_contrast", value), std::string("ddc_contrast=") + value);
    }
    // Other forms of a level: written in the shortest.
    const std::pair<const char*, const char*> rewritten[] = {
        {"040", "40"}, {"40.0", "40"}, {"4e1", "40"},     {"4E+1", "40"},        {"400e-1", "40"},
        {"5.", "5"},   {".5", "0.5"},  {"12.50", "12.5"}, {"0.30000001", "0.3"},
    };
    for (const auto& [value, shortest] : rewritten) {
        EXPECT_EQ(written("overlay_opacity", value), std::string("overlay_opacity=") + shortest);
    }
    const char* refused[] = {"",         "-",     ".",   "+5",      "-1",      "100.001",
                             "101",      "1e3",   "1e",  "1e+",     "e5",      "0x10",
                             "5%",       "5 %",   "1,5", "1.2.3",   "inf",     "nan",
                             "infinity", "1e-50", "--1", "1e99999", "\xD9\xA5"};
    for (const char* value : refused) {
        const Settings s = parse_settings(std::string("overlay_opacity=") + value).settings;
        EXPECT_EQ(s.overlay_opacity, Settings{}.overlay_opacity) << value;
    }
    EXPECT_EQ(parse_settings("ddc_contrast=65536").settings.ddc_contrast, Settings{}.ddc_contrast);
}

// The lines of the schedule, the desk and the programs: each good value read, each bad one
// leaving the default (and the other lines) alone.
TEST(SettingsFile, ScheduleAndDeskLines) {
    const std::vector<ReadCase> cases = {
        {"times of the clock", "schedule_night_begins=00:00\nschedule_night_ends=23:59\n",
         [](Settings& s) {
             s.schedule.night_begins_minute = 0, s.schedule.night_ends_minute = 1439;
         },
         false},
        {"times out of the clock or badly written",
         "schedule_night_begins=24:00\nschedule_night_ends=7:00\nschedule_night_begins=07:60\n"
         "schedule_night_ends=0700\nschedule_night_begins=-1:00\n",
         nothing, false},
        {"the place, south and west", "schedule_latitude=-89.5\nschedule_longitude=-180\n",
         [](Settings& s) {
             s.schedule.location = {-89.5, -180};
         },
         false},
        {"a place off the globe", "schedule_latitude=90.01\nschedule_longitude=181\n", nothing,
         false},
        {"night bounds", "schedule_night_bounds=sun\n",
         [](Settings& s) { s.schedule.bounds = NightBounds::Sun; }, false},
        {"unknown night bounds", "schedule_night_bounds=Sun\n", nothing, false},
        {"transition and idle minutes in range",
         "schedule_transition_minutes=720\nidle_minutes=1\n",
         [](Settings& s) {
             s.schedule.transition_minutes = 720, s.presence.idle.after_minutes = 1;
         },
         false},
        {"minutes out of range or not whole",
         "schedule_transition_minutes=0\nschedule_transition_minutes=721\nidle_minutes=0\n"
         "idle_minutes=2.5\nidle_minutes=-3\n",
         nothing, false},
        {"levels of the schedule and the desk",
         "schedule_day_level=0\nschedule_night_level=100\nschedule_night_warmth=12.5\n"
         "idle_dim_by=5\n",
         [](Settings& s) {
             s.schedule.day_level = 0, s.schedule.night_level = 100,
             s.schedule.night_warmth = 12.5f;
             s.presence.idle.dim_by = 5;
         },
         false},
        {"levels out of range", "schedule_night_level=101\nidle_dim_by=-1\n", nothing, false},
        {"switches", "schedule_enabled=true\nidle_enabled=true\npause_when_full_screen=true\n",
         [](Settings& s) {
             s.schedule.enabled = s.presence.idle.enabled = s.presence.pause_when_full_screen =
                 true;
         },
         false},
        {"rules with a path, a level and an encoded name",
         "program_rules=C:\\Games\\game.exe:pause,my%20tool.exe:0,x.exe:100\n",
         [](Settings& s) {
             s.presence.programs = {{"C:\\Games\\game.exe", ProgramAction::Pause, 0},
                                    {"my tool.exe", ProgramAction::UseLevel, 0},
                                    {"x.exe", ProgramAction::UseLevel, 100}};
         },
         false},
        {"no rules", "program_rules=\n", nothing, false},
        {"each monitor's day and night levels, its key encoded; of one key the later counts",
         "schedule_monitor_levels=edid:AAA-0001-00000001;0;100,path:a%3Bb%2C%25;12.5;40,"
         "edid:AAA-0001-00000001;10;90\n",
         [](Settings& s) {
             s.schedule.monitor_levels = {{"edid:AAA-0001-00000001", 10, 90},
                                          {"path:a;b,%", 12.5f, 40}};
         },
         false},
        {"no monitor of its own", "schedule_monitor_levels=\n", nothing, false},
        {"a monitor's pair without a key, a field short or over, or out of 0..100 is refused "
         "whole",
         "schedule_monitor_levels=;1;2\nschedule_monitor_levels=k;1\n"
         "schedule_monitor_levels=k;1;2;3\nschedule_monitor_levels=k;101;2\n"
         "schedule_monitor_levels=k;1;-1\nschedule_monitor_levels=k;1;2,\n"
         "schedule_monitor_levels=k;x;2\nschedule_monitor_levels=k;1;2,j%2;1;2\n",
         nothing, false},
        {"a rule without an action, without a name, or with a bad level is refused whole",
         "program_rules=game.exe\nprogram_rules=:pause\nprogram_rules=a.exe:101\n"
         "program_rules=a.exe:pause,,b.exe:pause\nprogram_rules=a.exe:Pause\n",
         nothing, false},
    };
    expect_reads(cases);
}

// The change by hand that holds: when it was made on the local clock and what was set, read
// whole or not at all.
TEST(SettingsFile, HandChangeLine) {
    const auto hand = [](WallClock set_at, std::optional<float> level, std::optional<float> warmth,
                         std::vector<MonitorHandLevel> monitors = {}) {
        return [=](Settings& s) { s.hand_change = HandChange{level, warmth, monitors, set_at}; };
    };
    const std::vector<ReadCase> cases = {
        {"none", "schedule_hand_change=\n", nothing, false},
        {"the level alone, east of Greenwich",
         "schedule_hand_change=2027-01-03T23:00:00+05:30;40;\n",
         hand({{2027, 1, 3}, 23 * 3600, 330}, 40, std::nullopt), false},
        {"the warmth alone, west of it, a leap day at midnight",
         "schedule_hand_change=2028-02-29T00:00:00-10:00;;12.5\n",
         hand({{2028, 2, 29}, 0, -600}, std::nullopt, 12.5f), false},
        {"monitors' own levels, keys encoded; of one key the later counts",
         "schedule_hand_change=2027-07-01T23:59:59+00:00;;,edid:A;10,path:a%3Bb%2C%25;0,"
         "edid:A;100\n",
         hand({{2027, 7, 1}, 86399, 0}, std::nullopt, std::nullopt,
              {{"edid:A", 100}, {"path:a;b,%", 0}}),
         false},
        {"a good line, then bad ones: the good one holds",
         "schedule_hand_change=2027-01-03T23:00:00+01:00;40;\n"
         // no such day, hour, minute or second; an offset beyond 18 hours or badly written
         "schedule_hand_change=2027-02-29T23:00:00+01:00;40;\n"
         "schedule_hand_change=2027-04-31T23:00:00+01:00;40;\n"
         "schedule_hand_change=2027-01-03T24:00:00+01:00;40;\n"
         "schedule_hand_change=2027-01-03T23:60:00+01:00;40;\n"
         "schedule_hand_change=2027-01-03T23:00:60+01:00;40;\n"
         "schedule_hand_change=2027-01-03T23:00:00+18:01;40;\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:60;40;\n"
         "schedule_hand_change=2027-01-03T23:00:00Z;40;\n"
         "schedule_hand_change=2027-01-03T23:00:00;40;\n"
         "schedule_hand_change=2027-01-03 23:00:00+01:00;40;\n"
         "schedule_hand_change=2027-1-3T23:00:00+01:00;40;\n"
         "schedule_hand_change=2027-01-03T23:00+01:00;40;\n"
         "schedule_hand_change=+027-01-03T23:00:00+01:00;40;\n"
         // a level or warmth out of 0..100 or not a number; fields short or over
         "schedule_hand_change=2027-01-03T23:00:00+01:00;101;\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;;-1\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;nan;\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;40\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;40;;\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00\n"
         "schedule_hand_change=;40;\n"
         // nothing set by hand at all
         "schedule_hand_change=2027-01-03T23:00:00+01:00;;\n"
         // a monitor without a key or a level, with two levels, or a list badly made
         "schedule_hand_change=2027-01-03T23:00:00+01:00;;,;10\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;;,k\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;;,k;\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;;,k;1;2\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;;,k;101\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;40;,\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;40;,k;1,,j;2\n"
         "schedule_hand_change=2027-01-03T23:00:00+01:00;40;,k%2;1\n",
         hand({{2027, 1, 3}, 23 * 3600, 60}, 40, std::nullopt), false},
    };
    expect_reads(cases);

    // The line written: none is an empty value, a change that holds nothing or whose moment is
    // no date is none too (the file could not read it back).
    const auto line_of = [](std::optional<HandChange> change) {
        Settings s;
        s.hand_change = std::move(change);
        const std::string text = format_settings(s);
        const std::size_t at = text.find("\nschedule_hand_change=") + 1;
        return text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(line_of(std::nullopt), "schedule_hand_change=");
    EXPECT_EQ(line_of(HandChange{.warmth = 0, .set_at = {{2026, 10, 25}, 2 * 3600 + 30 * 60, -90}}),
              "schedule_hand_change=2026-10-25T02:30:00-01:30;;0");
    EXPECT_EQ(line_of(HandChange{.monitor_levels = {{"", 10}, {"k", 33.25f}}}),
              "schedule_hand_change=2000-01-01T00:00:00+00:00;;,k;33.25");
    EXPECT_EQ(line_of(HandChange{.monitor_levels = {{"", 10}}}), "schedule_hand_change=");
    EXPECT_EQ(line_of(HandChange{.level = 5, .set_at = {{2027, 2, 30}, 0, 0}}),
              "schedule_hand_change=");
    EXPECT_EQ(line_of(HandChange{.level = 5, .set_at = {{2027, 2, 3}, 86400, 0}}),
              "schedule_hand_change=");
}

TEST(SettingsFile, PathSitsBesideTheExecutable) {
    EXPECT_EQ(config_path_beside("C:\\Tools\\dimmer.exe"), "C:\\Tools\\tenebryx_config.txt");
    EXPECT_EQ(config_path_beside("C:\\Mes outils\\Ünï\\t.exe"),
              "C:\\Mes outils\\Ünï\\tenebryx_config.txt");
    EXPECT_EQ(config_path_beside("\\\\server\\share\\a.exe"),
              "\\\\server\\share\\tenebryx_config.txt");
    EXPECT_EQ(config_path_beside(""), "tenebryx_config.txt");
}

namespace {

// The lines `format_settings` writes for every key after the first two, but those named.
std::string program_lines_except(const Settings& s, const std::vector<std::string>& left_out) {
    const std::string all = format_settings(s);
    std::string out;
    std::size_t start = 0;
    for (int line = 0; start < all.size(); ++line) {
        const std::size_t end = all.find('\n', start) + 1;
        const std::string text = all.substr(start, end - start);
        const std::string key = text.substr(0, text.find('='));
        if (line >= 2 && std::find(left_out.begin(), left_out.end(), key) == left_out.end()) {
            out += text;
        }
        start = end;
    }
    return out;
}

}  // namespace

TEST(SettingsFile, ASaveRewritesOnlyTheProgramsOwnLines) {
    Settings s;
    s.overlay_opacity = 40;
    s.minimize_to_tray = true;
    const std::string rest = program_lines_except(s, {});
    const std::string rest_but_opacity = program_lines_except(s, {"overlay_opacity"});
    struct Case {
        const char* name;
        std::string existing;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no file", "", format_settings(s)},
        {"a file the program wrote", format_settings(Settings{}), format_settings(s)},
        {"comments, blank lines, unknown keys and notes stay in place, with their endings",
         "auto_start=false\nclose_to_tray=false\n# my setup\r\n\r\nfuture_key=42\n"
         "overlay_opacity=10\r\n  note: keep it dark\n",
         "auto_start=false\nclose_to_tray=true\n# my setup\r\n\r\nfuture_key=42\n"
         "overlay_opacity=40\r\n  note: keep it dark\n" +
             rest_but_opacity},
        {"a line that already reads as the value stays as the user wrote it",
         "auto_start=false\nclose_to_tray=true\n  overlay_opacity = 40.0 \n",
         "auto_start=false\nclose_to_tray=true\n  overlay_opacity = 40.0 \n" + rest_but_opacity},
        {"of two good lines of a key, the later one (the one read) takes the value",
         "auto_start=false\nclose_to_tray=true\noverlay_opacity=10\n# x\noverlay_opacity=20\n",
         "auto_start=false\nclose_to_tray=true\noverlay_opacity=10\n# x\noverlay_opacity=40\n" +
             rest_but_opacity},
        {"a line with a bad value stays, and the value follows it",
         "auto_start=false\nclose_to_tray=true\noverlay_opacity=dark\n# after\n",
         "auto_start=false\nclose_to_tray=true\noverlay_opacity=dark\noverlay_opacity=40\n"
         "# after\n" +
             rest_but_opacity},
        {"a file that begins otherwise gets the first two lines on top, and its own agree",
         "# mine\nclose_to_tray=false\n",
         "auto_start=false\nclose_to_tray=true\n# mine\nclose_to_tray=true\n" + rest},
        {"a byte-order mark goes; a last line without its line feed gets one when lines follow",
         "\xEF\xBB\xBF"
         "auto_start=false\nclose_to_tray=true\n# end",
         "auto_start=false\nclose_to_tray=true\n# end\n" + rest},
        {"a line that is not UTF-8 stays byte for byte",
         "auto_start=false\nclose_to_tray=true\n\xFF\xFEoverlay_opacity=1\n",
         "auto_start=false\nclose_to_tray=true\n\xFF\xFEoverlay_opacity=1\n" + rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = rewrite_settings(c.existing, s);
        EXPECT_EQ(written, c.expected);
        EXPECT_EQ(parse_settings(written).settings, s);
        // Saving again changes nothing.
        EXPECT_EQ(rewrite_settings(written, s), written);
    }
}

// A file from before the monitors had day and night levels of their own: every monitor takes
// the shared pair, and the first save adds the line after all the others.
TEST(SettingsFile, AnOlderFileGivesEveryMonitorTheSharedDayAndNightLevels) {
    const std::string older =
        "auto_start=false\nclose_to_tray=false\nsame_level=false\n"
        "schedule_day_level=10\nschedule_night_level=70\n# my note\nfuture_key=1\n";
    Settings read = parse_settings(older).settings;
    EXPECT_TRUE(read.schedule.monitor_levels.empty());
    EXPECT_EQ(monitor_day_levels(read.schedule, "edid:A"), (MonitorDayLevels{"edid:A", 10, 70}));

    set_monitor_day_levels(read.schedule, {"edid:A", 20, 90});
    const std::string written = rewrite_settings(older, read);
    EXPECT_TRUE(
        written.starts_with("auto_start=false\nclose_to_tray=false\nsame_level=false\n"
                            "schedule_day_level=10\nschedule_night_level=70\n"
                            "# my note\nfuture_key=1\n"));
    EXPECT_TRUE(
        written.ends_with("\nschedule_monitor_levels=edid:A;20;90\nschedule_hand_change=\n"));
    EXPECT_EQ(parse_settings(written).settings, read);
}

TEST(SettingsFile, ALateReadKeepsWhatTheUserChangedAndTakesTheRestFromTheFile) {
    const Settings started_from;  // the defaults: the file could not be read
    Settings file = everything_changed();
    file.start_with_windows = false;
    struct Case {
        const char* name;
        std::function<void(Settings&)> session;   // the user's changes in this run
        std::function<void(Settings&)> expected;  // applied to the file's settings
    };
    const std::vector<Case> cases = {
        {"nothing changed: all from the file", [](Settings&) {}, [](Settings&) {}},
        {"one slider moved: it stays", [](Settings& s) { s.overlay_opacity = 70; },
         [](Settings& s) { s.overlay_opacity = 70; }},
        {"a shortcut changed and a cleared one: both stay",
         [](Settings& s) {
             s.shortcuts[1].reset();
             s.shortcuts[2] = Shortcut{modifier_ctrl, 'Q'};
         },
         [](Settings& s) {
             s.shortcuts[1].reset();
             s.shortcuts[2] = Shortcut{modifier_ctrl, 'Q'};
         }},
        {"start with Windows follows the registration",
         [](Settings& s) { s.start_with_windows = true; },
         [](Settings& s) { s.start_with_windows = true; }},
        {"one monitor's day and night levels moved: they stay, the shared pair comes from the "
         "file",
         [](Settings& s) {
             s.schedule.monitor_levels = {{"k", 1, 2}};
         },
         [](Settings& s) {
             s.schedule.monitor_levels = {{"k", 1, 2}};
         }},
        {"one monitor's level moved: the levels stay, the switches come from the file",
         [](Settings& s) {
             s.monitor_levels = {{"k", 1, 2, 3}};
         },
         [](Settings& s) {
             s.monitor_levels = {{"k", 1, 2, 3}};
         }},
        {"the switches changed: they stay, the file's levels too",
         [](Settings& s) {
             s.same_level = false;
             s.below_minimum = true;
         },
         [](Settings&) {}},
        {"a level set by hand in this run: that change stays, not the file's",
         [](Settings& s) {
             s.hand_change = HandChange{.level = 5, .set_at = {{2027, 1, 4}, 3600, 0}};
         },
         [](Settings& s) {
             s.hand_change = HandChange{.level = 5, .set_at = {{2027, 1, 4}, 3600, 0}};
         }},
        {"a setting set back as it started counts as unchanged",
         [](Settings& s) { s.warmth_intensity = 0; }, [](Settings&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings session = started_from;
        c.session(session);
        Settings expected = file;
        c.expected(expected);
        EXPECT_EQ(merge_settings(file, started_from, session), expected);
    }
}

TEST(SettingsFile, ALargeFileIsReadUpToItsLastWholeLineWithinTheLimit) {
    EXPECT_EQ(settings_head_length("", true), 0u);
    EXPECT_EQ(settings_head_length("a=1", true), 3u);
    EXPECT_EQ(settings_head_length("a=1\nb=2\n", false), 8u);
    EXPECT_EQ(settings_head_length("a=1\nb=", false), 4u);
    EXPECT_EQ(settings_head_length("no line ends here", false), 0u);
}
