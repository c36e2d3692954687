// The shortcuts held for the whole system: held, reported as taken when another window holds
// the same keys, heard when pressed anywhere, let go of on request.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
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

// The same keys in two actions are held once, by the first: the other is not "taken by
// another program", and a press reaches the action that holds them.
TEST(GlobalShortcuts, TheSameKeysInTwoActionsAreHeldByTheFirst) {
    Presses p;
    ASSERT_NE(p.shortcuts, nullptr);
    const Shortcut keys{modifier_ctrl | modifier_alt, VK_F10};
    ShortcutBindings bindings{};
    bindings[1] = keys;
    bindings[2] = keys;
    EXPECT_EQ(p.shortcuts->hold(bindings),
              (ShortcutStates{ShortcutState::None, ShortcutState::Held, ShortcutState::Duplicate}));
    EXPECT_FALSE(p.shortcuts->retrying());  // nothing is missing: nothing to ask again
    press(keys);
    ASSERT_TRUE(wait_until([&] { return !p.heard.empty(); }));
    EXPECT_EQ(p.heard, std::vector<ShortcutAction>{ShortcutAction::Brighter});
    p.shortcuts->release_all();
}

// Keys of Windows' own, read from the settings file, are never asked for: the system and
// every other program keep them (another window can still hold them).
TEST(GlobalShortcuts, KeysThatBelongToWindowsAreNeverTaken) {
    Presses p;
    Presses other;
    ASSERT_NE(p.shortcuts, nullptr);
    ASSERT_NE(other.shortcuts, nullptr);
    for (const char* text :
         {"Alt+F4", "Alt+Tab", "Alt+Esc", "Ctrl+Esc", "Alt+Space", "Win+L", "Ctrl+Alt+Delete"}) {
        SCOPED_TRACE(text);
        const auto keys = parse_shortcut(text);
        ASSERT_TRUE(keys);
        ShortcutBindings bindings{};
        bindings[2] = keys;
        EXPECT_EQ(p.shortcuts->hold(bindings)[2], ShortcutState::Reserved);
        EXPECT_FALSE(p.shortcuts->retrying());
        // Were they held by us, another window asking for them would find them taken.
        const HWND other_window = static_cast<HWND>(other.shortcuts->window());
        const BOOL held = RegisterHotKey(other_window, 100, keys->modifiers, keys->key);
        const DWORD error = held ? 0 : GetLastError();
        if (held) UnregisterHotKey(other_window, 100);
        EXPECT_NE(error, static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    }
}

// Keys another program held are asked for again while they are missing: once it lets go they
// are held, and the window hears of it; with every shortcut held, no timer runs.
TEST(GlobalShortcuts, KeysAnotherProgramLetGoOfAreHeldAgain) {
    Presses first;
    ASSERT_NE(first.shortcuts, nullptr);
    std::vector<ShortcutStates> changes;
    auto second = GlobalShortcuts::create([](ShortcutAction) {},
                                          [&](const ShortcutStates& s) { changes.push_back(s); },
                                          std::chrono::milliseconds(100));
    ASSERT_NE(second, nullptr);
    ShortcutBindings bindings{};
    bindings[0] = Shortcut{modifier_ctrl | modifier_alt, VK_F9};
    bindings[1] = Shortcut{modifier_ctrl | modifier_alt, VK_F8};
    ASSERT_EQ(first.shortcuts->hold(bindings)[0], ShortcutState::Held);
    EXPECT_FALSE(first.shortcuts->retrying());

    EXPECT_EQ(second->hold(bindings)[0], ShortcutState::Taken);
    EXPECT_TRUE(second->retrying());
    // Asked again while the first still holds them: still taken, and nothing to tell.
    second->retry();
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(second->retrying());

    // The other lets go: the timer asks again and they are held.
    first.shortcuts->release_all();
    ASSERT_TRUE(wait_until([&] { return !changes.empty(); }));
    EXPECT_EQ(changes.back(),
              (ShortcutStates{ShortcutState::Held, ShortcutState::Held, ShortcutState::None}));
    EXPECT_FALSE(second->retrying());
    second->release_all();
}

// Opening the window or the tray menu asks again at once, without waiting for the timer.
TEST(GlobalShortcuts, AskingAgainAtOnceHoldsFreedKeys) {
    Presses first;
    ASSERT_NE(first.shortcuts, nullptr);
    std::vector<ShortcutStates> changes;
    auto second = GlobalShortcuts::create([](ShortcutAction) {},
                                          [&](const ShortcutStates& s) { changes.push_back(s); });
    ASSERT_NE(second, nullptr);
    ShortcutBindings bindings{};
    bindings[2] = Shortcut{modifier_ctrl | modifier_alt, VK_F7};
    ASSERT_EQ(first.shortcuts->hold(bindings)[2], ShortcutState::Held);
    EXPECT_EQ(second->hold(bindings)[2], ShortcutState::Taken);
    first.shortcuts->release_all();
    second->retry();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0][2], ShortcutState::Held);
    EXPECT_FALSE(second->retrying());
    second->release_all();
}
