#include <gtest/gtest.h>

#include "model/settings_file.h"

namespace {
struct ReadCase {
    const char* name;
    std::string bytes;
    bool start_with_windows;
    bool minimize_to_tray;
};
}  // namespace

TEST(SettingsFile, ReadingRules) {
    const std::vector<ReadCase> cases = {
        {"empty", "", false, false},
        {"only white space", " \t\n\r\n  \n", false, false},
        {"as written", "auto_start=true\nclose_to_tray=true\n", true, true},
        {"as written, false", "auto_start=false\nclose_to_tray=false\n", false, false},
        {"no final line feed", "auto_start=true\nclose_to_tray=true", true, true},
        {"order does not matter", "close_to_tray=true\nauto_start=true\n", true, true},
        {"spaces and tabs around", "  \tauto_start=true \t\n", true, false},
        {"no-break space and ideographic space", "\xC2\xA0" "auto_start=true\xE3\x80\x80\n", true, false},
        {"CR LF endings", "auto_start=true\r\nclose_to_tray=true\r\n", true, true},
        {"lone CR is white space too", "auto_start=true\r", true, false},
        {"spaces around equals", "auto_start = true\nclose_to_tray= true\n", false, false},
        {"capitals", "AUTO_START=TRUE\nClose_To_Tray=true\nauto_start=True\n", false, false},
        {"later false does not undo", "auto_start=true\nauto_start=false\n", true, false},
        {"BOM hides the first line only", "\xEF\xBB\xBF" "auto_start=true\nclose_to_tray=true\n", false, true},
        {"invalid UTF-8 anywhere", "auto_start=true\nclose_to_tray=true\n\xFF\n", false, false},
        {"overlong encoding is invalid", "auto_start=true\n\xC0\xAF\n", false, false},
        {"encoded surrogate is invalid", "auto_start=true\n\xED\xA0\x80\n", false, false},
        {"truncated sequence is invalid", "auto_start=true\n\xE2\x82", false, false},
        {"other keys and garbage ignored", "x=1\n#comment\nclose_to_tray=true\n\x01\x02\n", false, true},
        {"NUL inside the line", std::string("auto_start=true\0", 16) + "\n", false, false},
        {"value with trailing text", "auto_start=trueish\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PersistedSettings s = parse_settings(c.bytes);
        EXPECT_EQ(s.start_with_windows, c.start_with_windows);
        EXPECT_EQ(s.minimize_to_tray, c.minimize_to_tray);
    }
}

TEST(SettingsFile, SavedBytesAreExact) {
    EXPECT_EQ(format_settings({true, true}), "auto_start=true\nclose_to_tray=true\n");
    EXPECT_EQ(format_settings({true, true}).size(), 35u);
    EXPECT_EQ(format_settings({false, true}), "auto_start=false\nclose_to_tray=true\n");
    EXPECT_EQ(format_settings({true, false}).size(), 36u);
    EXPECT_EQ(format_settings({false, false}), "auto_start=false\nclose_to_tray=false\n");
    EXPECT_EQ(format_settings({false, false}).size(), 37u);
}

TEST(SettingsFile, WhatIsSavedReadsBack) {
    for (bool a : {false, true}) {
        for (bool b : {false, true}) {
            EXPECT_EQ(parse_settings(format_settings({a, b})), (PersistedSettings{a, b}));
        }
    }
}

TEST(SettingsFile, PathSitsBesideTheExecutable) {
    EXPECT_EQ(config_path_beside("C:\\Tools\\dimmer.exe"), "C:\\Tools\\tenebryx_config.txt");
    EXPECT_EQ(config_path_beside("C:\\Mes outils\\Ünï\\t.exe"), "C:\\Mes outils\\Ünï\\tenebryx_config.txt");
    EXPECT_EQ(config_path_beside("\\\\server\\share\\a.exe"), "\\\\server\\share\\tenebryx_config.txt");
    EXPECT_EQ(config_path_beside(""), "tenebryx_config.txt");
}
