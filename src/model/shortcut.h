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
    None,     // no shortcut set, or none held at the moment
    Held,     // pressed anywhere, it reaches the program
    Taken,    // another program holds the same keys
    Refused,  // the system refused it for another reason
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

// Whether the virtual key is one of the modifier keys (pressed alone while a shortcut is being
// recorded, it is waited past).
[[nodiscard]] bool is_modifier_key(unsigned key);
