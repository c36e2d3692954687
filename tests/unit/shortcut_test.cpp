#include <gtest/gtest.h>

#include "model/shortcut.h"

namespace {

constexpr unsigned ctrl_alt = modifier_ctrl | modifier_alt;

}  // namespace

TEST(Shortcut, TextReadsBackAsTheSameKeys) {
    const std::pair<Shortcut, const char*> cases[] = {
        {{ctrl_alt, 0x22}, "Ctrl+Alt+PageDown"},
        {{ctrl_alt, 0x21}, "Ctrl+Alt+PageUp"},
        {{ctrl_alt, 0x23}, "Ctrl+Alt+End"},
        {{modifier_win | modifier_shift | modifier_alt | modifier_ctrl, 'D'}, "Ctrl+Alt+Shift+Win+D"},
        {{modifier_ctrl, '7'}, "Ctrl+7"},
        {{modifier_alt, 0x70}, "Alt+F1"},
        {{modifier_alt, 0x87}, "Alt+F24"},
        {{modifier_ctrl, 0x60}, "Ctrl+Num0"},
        {{modifier_ctrl, 0x6B}, "Ctrl+NumPlus"},  // no '+' of its own: it would split
        {{modifier_win, 0xBD}, "Win+-"},
        {{modifier_win, 0xDC}, "Win+\\"},
        {{modifier_ctrl | modifier_shift, 0xAF}, "Ctrl+Shift+VolumeUp"},
        {{modifier_ctrl, 0xE2}, "Ctrl+Key 0xE2"},  // a key without a name
    };
    for (const auto& [keys, text] : cases) {
        EXPECT_EQ(shortcut_text(keys), text);
        EXPECT_EQ(parse_shortcut(text), keys) << text;
    }
}

TEST(Shortcut, ReadingForgivesCaseAndSpacesButNothingElse) {
    EXPECT_EQ(parse_shortcut(" ctrl + ALT + pagedown "), (Shortcut{ctrl_alt, 0x22}));
    EXPECT_EQ(parse_shortcut("alt+ctrl+x"), (Shortcut{ctrl_alt, 'X'}));
    EXPECT_EQ(parse_shortcut("Ctrl+key 0xe2"), (Shortcut{modifier_ctrl, 0xE2}));
    for (const char* bad : {"", "Ctrl", "Ctrl+", "+A", "Ctrl++A", "Ctrl+Ctrl+A", "Control+A",
                            "Ctrl+PageDownn", "Ctrl+Key 0x", "Ctrl+Key 0xZZ", "Ctrl+Key 0x00",
                            "Ctrl+Shift", "Ctrl+A+B"}) {
        EXPECT_EQ(parse_shortcut(bad), std::nullopt) << bad;
    }
}

TEST(Shortcut, OnlyKeysThatLeaveTypingAloneCanBeHeld) {
    const std::pair<Shortcut, bool> cases[] = {
        {{modifier_ctrl, 'A'}, true},
        {{modifier_alt, 0x22}, true},
        {{modifier_win, 'K'}, true},
        {{modifier_shift, 'A'}, false},      // would take a capital letter from every program
        {{0, 0x70}, false},                  // nor a key alone
        {{modifier_ctrl, 0x11}, false},      // a modifier is not the key
        {{modifier_ctrl, 0xA4}, false},
        {{modifier_ctrl, 0}, false},
        {{modifier_ctrl | 0x4000, 'A'}, false},  // a flag that is no modifier
    };
    for (const auto& [keys, usable] : cases) {
        EXPECT_EQ(usable_shortcut(keys), usable) << shortcut_text(keys);
    }
    for (const auto& keys : default_shortcuts()) {
        ASSERT_TRUE(keys);
        EXPECT_TRUE(usable_shortcut(*keys));
    }
}
