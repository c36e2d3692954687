#pragma once
// Keyboard shortcuts that work in any program: the key with its modifiers, as the system
// registers it, and as the user reads and the settings file keeps it ("Ctrl+Alt+PageDown").

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The modifier flags, with the values the system's registration takes.
enum ShortcutModifier : unsigned {
    modifier_alt = 0x1,
    modifier_ctrl = 0x2,
    modifier_shift = 0x4,
    modifier_win = 0x8,
};

struct Shortcut {
    unsigned modifiers = 0;  // ShortcutModifier flags
    unsigned key = 0;        // the system's virtual-key code
    bool operator==(const Shortcut&) const = default;
};

// What the shortcuts do, in the order they are shown and kept.
enum class ShortcutAction : std::uint8_t { Darker = 0, Brighter = 1, Pause = 2 };
inline constexpr std::size_t shortcut_action_count = 3;

// The shortcut of each action; none where the user cleared it.
using ShortcutBindings = std::array<std::optional<Shortcut>, shortcut_action_count>;

// What became of each action's shortcut when the program asked the system to hold it.
enum class ShortcutState : std::uint8_t {
    None,       // no shortcut set, or none held at the moment
    Held,       // pressed anywhere, it reaches the program
    Taken,      // another program holds the same keys (asked for again once it lets go)
    Refused,    // the system refused it for another reason, or the keys cannot be a shortcut
    Duplicate,  // an earlier action has the same keys and holds them
    Reserved,   // Windows, or every program, uses these keys: never asked for
};
using ShortcutStates = std::array<ShortcutState, shortcut_action_count>;

// Ctrl+Alt+PageDown darker, Ctrl+Alt+PageUp brighter, Ctrl+Alt+End pause: nothing common in
// Windows uses them.
[[nodiscard]] ShortcutBindings default_shortcuts();

// "Ctrl+Alt+PageDown": the modifiers in the order Ctrl, Alt, Shift, Win, then the key's name.
// A key without a name reads "Key 0xNN".
[[nodiscard]] std::string shortcut_text(const Shortcut& shortcut);
// The other way round, ignoring case and spaces around each part; none for anything else
// (an unknown key, a modifier twice, no key, or a shortcut `usable_shortcut` refuses).
[[nodiscard]] std::optional<Shortcut> parse_shortcut(std::string_view text);

// Whether a shortcut can be held by the whole system without getting in the way of typing: a
// key that is not a modifier itself, with Ctrl, Alt or Win (Shift alone would take a
// character from every program).
[[nodiscard]] bool usable_shortcut(const Shortcut& shortcut);

// Whether Windows itself or every program uses these keys, so that holding them for the whole
// system would take them from everyone: Alt+F4, Alt+Tab, Alt+Esc, Ctrl+Esc, Alt+Space,
// Ctrl+Alt+Delete, Ctrl+Alt+Tab, Alt+PrintScreen, and Win alone with a letter, a digit, Tab,
// Space or PrintScreen (Win+L locks the computer, Win+D shows the desktop, ...). Shift with any
// of them counts too (Alt+Shift+Tab goes back, Ctrl+Shift+Esc opens Task Manager).
[[nodiscard]] bool reserved_shortcut(const Shortcut& shortcut);

// What the program decides of each action's shortcut without asking the system: None when
// unset, Refused when the keys cannot be a shortcut, Reserved when they belong to Windows,
// Duplicate when an earlier action (in the order shown) has the same keys, which it keeps;
// Held for those the system is to be asked to hold.
[[nodiscard]] ShortcutStates shortcut_states_before_asking(const ShortcutBindings& bindings);

// The action that holds the keys of `action` when they are its Duplicate: the first action with
// the same keys; none when no other has them.
[[nodiscard]] std::optional<ShortcutAction> shortcut_holder(const ShortcutBindings& bindings,
                                                            ShortcutAction action);

// Whether the virtual key is one of the modifier keys (pressed alone while a shortcut is being
// recorded, it is waited past).
[[nodiscard]] bool is_modifier_key(unsigned key);
