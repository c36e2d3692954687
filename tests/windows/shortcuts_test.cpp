// The shortcuts held for the whole system: held, reported as taken when another window holds
// the same keys, heard when pressed anywhere, let go of on request.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "desktop/shortcuts.h"
#include "support/windows_probe.h"

namespace {

// Presses and releases keys as a keyboard would: the modifiers, the key, then all up.
void press(const Shortcut& keys) {
    std::vector<INPUT> inputs;
    auto key = [&inputs](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        if (vk == VK_PRIOR || vk == VK_NEXT || vk == VK_END || vk == VK_HOME) {
            input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        }
        inputs.push_back(input);
    };
    std::vector<WORD> modifiers;
    if (keys.modifiers & modifier_ctrl) modifiers.push_back(VK_CONTROL);
    if (keys.modifiers & modifier_alt) modifiers.push_back(VK_MENU);
    if (keys.modifiers & modifier_shift) modifiers.push_back(VK_SHIFT);
    for (WORD m : modifiers) key(m, false);
    key(static_cast<WORD>(keys.key), false);
    key(static_cast<WORD>(keys.key), true);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) key(*m, true);
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
              inputs.size());
}

struct Presses {
    std::vector<ShortcutAction> heard;
    std::unique_ptr<GlobalShortcuts> shortcuts =
        GlobalShortcuts::create([this](ShortcutAction a) { heard.push_back(a); });
};

}  // namespace

TEST(GlobalShortcuts, HeldShortcutsAreHeardWhenPressedAnywhere) {
    Presses p;
    ASSERT_NE(p.shortcuts, nullptr);
    const ShortcutBindings bindings = default_shortcuts();
    EXPECT_EQ(p.shortcuts->hold(bindings),
              (ShortcutStates{ShortcutState::Held, ShortcutState::Held, ShortcutState::Held}));
    for (ShortcutAction action :
         {ShortcutAction::Darker, ShortcutAction::Pause, ShortcutAction::Brighter}) {
        press(*bindings[static_cast<std::size_t>(action)]);
        const std::size_t before = p.heard.size();
        ASSERT_TRUE(wait_until([&] { return p.heard.size() > before; }))
            << static_cast<int>(action);
        EXPECT_EQ(p.heard.back(), action);
    }
    p.shortcuts->release_all();
}

TEST(GlobalShortcuts, KeysAnotherWindowHoldsAreReportedTakenAndFreedKeysCanBeHeld) {
    Presses first;
    Presses second;
    ASSERT_NE(first.shortcuts, nullptr);
    ASSERT_NE(second.shortcuts, nullptr);
    ShortcutBindings bindings = default_shortcuts();
    bindings[2].reset();  // none asked for: none held
    ASSERT_EQ(first.shortcuts->hold(bindings)[0], ShortcutState::Held);

    bindings[1] = Shortcut{modifier_ctrl | modifier_alt, VK_F11};
    EXPECT_EQ(second.shortcuts->hold(bindings),
              (ShortcutStates{ShortcutState::Taken, ShortcutState::Held, ShortcutState::None}));

    // The first lets go (as while the user records new keys): the keys are free again.
    first.shortcuts->release_all();
    EXPECT_EQ(second.shortcuts->hold(bindings)[0], ShortcutState::Held);
    // Holding again lets go of what was held before: nothing is held twice or lost.
    EXPECT_EQ(second.shortcuts->hold(bindings)[0], ShortcutState::Held);
    press(*bindings[0]);
    ASSERT_TRUE(wait_until([&] { return !second.heard.empty(); }));
    EXPECT_TRUE(first.heard.empty());
    second.shortcuts->release_all();
}

TEST(GlobalShortcuts, KeysThatWouldTakeTypingAwayAreRefused) {
    Presses p;
    ASSERT_NE(p.shortcuts, nullptr);
    ShortcutBindings bindings{};
    bindings[0] = Shortcut{modifier_shift, 'A'};
    EXPECT_EQ(p.shortcuts->hold(bindings)[0], ShortcutState::Refused);
}
