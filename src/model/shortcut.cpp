#include "model/shortcut.h"

#include <cctype>
#include <vector>

#include "base/number_text.h"

namespace {

struct NamedKey {
    unsigned key;
    std::string_view name;
};

// Keys whose names are not simply their character. Letters and digits are their own names.
constexpr NamedKey named_keys[] = {
    {0x08, "Backspace"},  {0x09, "Tab"},         {0x0D, "Enter"},       {0x13, "Pause"},
    {0x1B, "Esc"},        {0x20, "Space"},       {0x21, "PageUp"},      {0x22, "PageDown"},
    {0x23, "End"},        {0x24, "Home"},        {0x25, "Left"},        {0x26, "Up"},
    {0x27, "Right"},      {0x28, "Down"},        {0x2C, "PrintScreen"}, {0x2D, "Insert"},
    {0x2E, "Delete"},     {0x6A, "NumMultiply"}, {0x6B, "NumPlus"},     {0x6D, "NumMinus"},
    {0x6E, "NumDecimal"}, {0x6F, "NumDivide"},   {0x91, "ScrollLock"},  {0xAD, "Mute"},
    {0xAE, "VolumeDown"}, {0xAF, "VolumeUp"},    {0xB0, "NextTrack"},   {0xB1, "PreviousTrack"},
    {0xB2, "Stop"},       {0xB3, "PlayPause"},   {0xBA, ";"},           {0xBB, "="},
    {0xBC, ","},          {0xBD, "-"},           {0xBE, "."},           {0xBF, "/"},
    {0xC0, "`"},          {0xDB, "["},           {0xDC, "\\"},          {0xDD, "]"},
    {0xDE, "'"},
};

struct NamedModifier {
    unsigned flag;
    std::string_view name;
};

// In the order they are written.
constexpr NamedModifier named_modifiers[] = {
    {modifier_ctrl, "Ctrl"},
    {modifier_alt, "Alt"},
    {modifier_shift, "Shift"},
    {modifier_win, "Win"},
};

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string key_name(unsigned key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        return std::string(1, static_cast<char>(key));
    }
    // Appended to the name, not the name put before the number: GCC 12 at -O3 warns falsely
    // of an overlapping copy there.
    std::string text;
    if (key >= 0x60 && key <= 0x69) {
        text = "Num";
        text += std::to_string(key - 0x60);
        return text;
    }
    if (key >= 0x70 && key <= 0x87) {
        text = "F";
        text += std::to_string(key - 0x70 + 1);
        return text;
    }
    for (const NamedKey& named : named_keys) {
        if (named.key == key) return std::string(named.name);
    }
    return "Key 0x" + hex_text(key & 0xFFu, 2);
}

std::optional<unsigned> key_of_name(std::string_view name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return static_cast<unsigned>(c);
    }
    // Every other name is found by writing each key's name and comparing: one table serves
    // both ways.
    for (unsigned key = 1; key < 0xFF; ++key) {
        const std::string known = key_name(key);
        if (!known.starts_with("Key ") && same_letters(known, name)) return key;
    }
    if (name.size() == 8 && same_letters(name.substr(0, 6), "Key 0x")) {
        unsigned key = 0;
        for (char c : name.substr(6)) {
            const int digit = std::isdigit(static_cast<unsigned char>(c))
                                  ? c - '0'
                                  : (std::isxdigit(static_cast<unsigned char>(c))
                                         ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                         : -1);
            if (digit < 0) return std::nullopt;
            key = key * 16 + static_cast<unsigned>(digit);
        }
        if (key != 0) return key;
    }
    return std::nullopt;
}

}  // namespace

ShortcutBindings default_shortcuts() {
    constexpr unsigned ctrl_alt = modifier_ctrl | modifier_alt;
    return {Shortcut{ctrl_alt, 0x22}, Shortcut{ctrl_alt, 0x21}, Shortcut{ctrl_alt, 0x23}};
}

std::string shortcut_text(const Shortcut& shortcut) {
    std::string text;
    for (const NamedModifier& modifier : named_modifiers) {
        if ((shortcut.modifiers & modifier.flag) != 0) {
            text += modifier.name;
            text += '+';
        }
    }
    return text + key_name(shortcut.key);
}

std::optional<Shortcut> parse_shortcut(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '+') {
            parts.push_back(trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    Shortcut shortcut;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        bool known = false;
        for (const NamedModifier& modifier : named_modifiers) {
            if (!same_letters(parts[i], modifier.name)) continue;
            if ((shortcut.modifiers & modifier.flag) != 0) return std::nullopt;  // twice
            shortcut.modifiers |= modifier.flag;
            known = true;
        }
        if (!known) return std::nullopt;
    }
    const auto key = key_of_name(parts.back());
    if (!key) return std::nullopt;
    shortcut.key = *key;
    if (!usable_shortcut(shortcut)) return std::nullopt;
    return shortcut;
}

bool is_modifier_key(unsigned key) {
    switch (key) {
        case 0x10:
        case 0x11:
        case 0x12:  // Shift, Ctrl, Alt
        case 0x5B:
        case 0x5C:  // the Windows keys
        case 0xA0:
        case 0xA1:
        case 0xA2:
        case 0xA3:
        case 0xA4:
        case 0xA5:  // left and right
            return true;
        default:
            return false;
    }
}

bool usable_shortcut(const Shortcut& shortcut) {
    if (shortcut.key == 0 || shortcut.key > 0xFE || is_modifier_key(shortcut.key)) return false;
    return (shortcut.modifiers & (modifier_ctrl | modifier_alt | modifier_win)) != 0 &&
           (shortcut.modifiers & ~0xFu) == 0;
}

bool reserved_shortcut(const Shortcut& shortcut) {
    constexpr unsigned tab = 0x09, escape = 0x1B, space = 0x20, print_screen = 0x2C, del = 0x2E,
                       f4 = 0x73;
    // Shift does not make them free: with Shift they go the other way or do the same.
    const unsigned modifiers = shortcut.modifiers & ~static_cast<unsigned>(modifier_shift);
    const unsigned key = shortcut.key;
    switch (modifiers) {
        case modifier_alt:
            return key == f4 || key == tab || key == escape || key == space || key == print_screen;
        case modifier_ctrl:
            return key == escape;
        case modifier_ctrl | modifier_alt:
            return key == del || key == tab;
        case modifier_win:
            return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == tab ||
                   key == space || key == print_screen;
        default:
            return false;
    }
}

ShortcutStates shortcut_states_before_asking(const ShortcutBindings& bindings) {
    ShortcutStates states{};
    for (std::size_t place = 0; place < shortcut_action_count; ++place) {
        const auto& shortcut = bindings[place];
        if (!shortcut) continue;
        if (!usable_shortcut(*shortcut)) {
            states[place] = ShortcutState::Refused;
        } else if (reserved_shortcut(*shortcut)) {
            states[place] = ShortcutState::Reserved;
        } else {
            states[place] = ShortcutState::Held;
            for (std::size_t earlier = 0; earlier < place; ++earlier) {
                if (states[earlier] == ShortcutState::Held && bindings[earlier] == shortcut) {
                    states[place] = ShortcutState::Duplicate;
                }
            }
        }
    }
    return states;
}

std::optional<ShortcutAction> shortcut_holder(const ShortcutBindings& bindings,
                                              ShortcutAction action) {
    const auto place = static_cast<std::size_t>(action);
    if (!bindings[place]) return std::nullopt;
    for (std::size_t other = 0; other < shortcut_action_count; ++other) {
        if (other != place && bindings[other] == bindings[place]) {
            return static_cast<ShortcutAction>(other);
        }
    }
    return std::nullopt;
}
