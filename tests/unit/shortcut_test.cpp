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
        {{modifier_win | modifier_shift | modifier_alt | modifier_ctrl, 'D'},
         "Ctrl+Alt+Shift+Win+D"},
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
    for (const char* bad :
         {"", "Ctrl", "Ctrl+", "+A", "Ctrl++A", "Ctrl+Ctrl+A", "Control+A", "Ctrl+PageDownn",
          "Ctrl+Key 0x", "Ctrl+Key 0xZZ", "Ctrl+Key 0x00", "Ctrl+Shift", "Ctrl+A+B"}) {
        EXPECT_EQ(parse_shortcut(bad), std::nullopt) << bad;
    }
}

TEST(Shortcut, OnlyKeysThatLeaveTypingAloneCanBeHeld) {
    const std::pair<Shortcut, bool> cases[] = {
        {{modifier_ctrl, 'A'}, true},
        {{modifier_alt, 0x22}, true},
        {{modifier_win, 'K'}, true},
        {{modifier_shift, 'A'}, false},  // would take a capital letter from every program
        {{0, 0x70}, false},              // nor a key alone
        {{modifier_ctrl, 0x11}, false},  // a modifier is not the key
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

// Keys Windows or every program uses are never held for the whole system: held, Alt+F4 would
// stop closing windows in every program. Read from the text the file and the window use.
TEST(Shortcut, KeysThatBelongToWindowsOrEveryProgramAreReserved) {
    const std::pair<const char*, bool> cases[] = {
        {"Alt+F4", true},
        {"Alt+Tab", true},
        {"Alt+Shift+Tab", true},
        {"Alt+Esc", true},
        {"Ctrl+Esc", true},
        {"Ctrl+Shift+Esc", true},
        {"Alt+Space", true},
        {"Ctrl+Alt+Delete", true},
        {"Ctrl+Alt+Shift+Delete", true},
        {"Ctrl+Alt+Tab", true},
        {"Alt+PrintScreen", true},
        {"Win+L", true},
        {"Win+D", true},
        {"Win+E", true},
        {"Win+Shift+S", true},
        {"Win+1", true},
        {"Win+Tab", true},
        {"Win+Space", true},
        {"Win+PrintScreen", true},
        // Free for a program to take: other keys, or more modifiers than Windows uses.
        {"Ctrl+Alt+PageDown", false},
        {"Ctrl+Alt+End", false},
        {"Alt+F5", false},
        {"Ctrl+F4", false},
        {"Ctrl+Alt+F4", false},
        {"Ctrl+Win+L", false},
        {"Win+Alt+D", false},
        {"Win+F9", false},
        {"Ctrl+Alt+Esc", false},
        {"Win+PageDown", false},
    };
    for (const auto& [text, reserved] : cases) {
        const auto keys = parse_shortcut(text);
        ASSERT_TRUE(keys) << text;  // a reserved shortcut is still read (and kept in the file)
        EXPECT_EQ(reserved_shortcut(*keys), reserved) << text;
    }
    for (const auto& keys : default_shortcuts()) EXPECT_FALSE(reserved_shortcut(*keys));
}

// What is decided before the system is asked: one set of keys for one action (the first in
// the page's order keeps them), and no key of Windows' own.
TEST(Shortcut, StatesBeforeAskingTheSystem) {
    using S = ShortcutState;
    using A = ShortcutAction;
    const Shortcut x{modifier_ctrl | modifier_alt, 'X'};
    const Shortcut y{modifier_ctrl | modifier_alt, 'Y'};
    const Shortcut alt_f4{modifier_alt, 0x73};
    const Shortcut shift_a{modifier_shift, 'A'};
    struct Case {
        const char* name;
        ShortcutBindings bindings;
        ShortcutStates states;
        std::array<std::optional<A>, 3> holders;
    };
    const Case cases[] = {
        {"all different", {x, y, std::nullopt}, {S::Held, S::Held, S::None}, {}},
        {"the same keys twice: the first keeps them",
         {x, y, x},
         {S::Held, S::Held, S::Duplicate},
         {A::Pause, std::nullopt, A::Darker}},
        {"three times",
         {x, x, x},
         {S::Held, S::Duplicate, S::Duplicate},
         {A::Brighter, A::Darker, A::Darker}},
        {"a cleared first action leaves them to the next",
         {std::nullopt, x, x},
         {S::None, S::Held, S::Duplicate},
         {std::nullopt, A::Pause, A::Brighter}},
        {"Windows' keys twice: both refused as Windows'",
         {alt_f4, y, alt_f4},
         {S::Reserved, S::Held, S::Reserved},
         {A::Pause, std::nullopt, A::Darker}},
        {"keys that cannot be a shortcut",
         {shift_a, y, std::nullopt},
         {S::Refused, S::Held, S::None},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shortcut_states_before_asking(c.bindings), c.states);
        for (std::size_t place = 0; place < shortcut_action_count; ++place) {
            EXPECT_EQ(shortcut_holder(c.bindings, static_cast<A>(place)), c.holders[place])
                << place;
        }
    }
}
