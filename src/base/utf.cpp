#include "base/utf.h"

namespace {

// One step through UTF-8: the code point at a position and the bytes it takes. A malformed
// step is U+FFFD over the maximal ill-formed subsequence: the lead byte and the continuation
// bytes that could still have made a well-formed sequence.
struct Step {
    char32_t code_point;
    std::size_t length;
    bool valid;
};

Step step_utf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[at + k]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t code_point = 0;
    // The second byte's range rules out overlong forms (after E0 and F0), encoded surrogates
    // (after ED) and values above U+10FFFF (after F4); C0, C1 and F5..FF never lead.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {replacement_character, 1, false};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) return {replacement_character, k, false};
        const std::uint8_t next = byte(k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
            return {replacement_character, k, false};
        }
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return {code_point, length, true};
}

bool is_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
bool is_high_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool is_scalar_value(char32_t c) {
    return c <= 0x10FFFF && !is_surrogate(c);
}

// Walks UTF-16: the code point at a position and the units it takes (an unpaired surrogate
// is U+FFFD in one unit).
template <class Unit>
Step step_utf16(std::basic_string_view<Unit> text, std::size_t at) {
    const char32_t unit = static_cast<char16_t>(text[at]);
    if (!is_surrogate(unit)) return {unit, 1, true};
    if (is_high_surrogate(unit) && at + 1 < text.size()) {
        const char32_t low = static_cast<char16_t>(text[at + 1]);
        if (is_low_surrogate(low)) {
            return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 2, true};
        }
    }
    return {replacement_character, 1, false};
}

template <class Unit>
std::string utf16_units_to_utf8(std::basic_string_view<Unit> text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Step step = step_utf16(text, i);
        append_utf8(out, step.code_point);
        i += step.length;
    }
    return out;
}

// Every code point of a text, walked by `step` (invalid sequences as U+FFFD).
template <class Text, class Stepper>
std::u32string decode_all(Text text, Stepper step) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Step next = step(text, i);
        out.push_back(next.code_point);
        i += next.length;
    }
    return out;
}

// Whether `step` finds only valid sequences in a text.
template <class Text, class Stepper>
bool all_valid(Text text, Stepper step) {
    for (std::size_t i = 0; i < text.size();) {
        const Step next = step(text, i);
        if (!next.valid) return false;
        i += next.length;
    }
    return true;
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
    return decode_all(text, step_utf8);
}

bool is_valid_utf8(std::string_view bytes) {
    return all_valid(bytes, step_utf8);
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Step step = step_utf8(text, begin);
        if (!step.valid || !is_unicode_space(step.code_point)) break;
        begin += step.length;
    }
    // Forward again (UTF-8 is not read backwards), remembering where the last character that
    // is not space ended; a malformed sequence is not space.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const Step step = step_utf8(text, i);
        i += step.length;
        if (!step.valid || !is_unicode_space(step.code_point)) end = i;
    }
    return text.substr(begin, end - begin);
}

void append_utf8(std::string& out, char32_t c) {
    if (!is_scalar_value(c)) c = replacement_character;
    const auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

void append_utf16(std::u16string& out, char32_t c) {
    if (!is_scalar_value(c)) c = replacement_character;
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

std::u32string decode_utf16(std::u16string_view text) {
    return decode_all(text, step_utf16<char16_t>);
}

bool is_valid_utf16(std::u16string_view text) {
    return all_valid(text, step_utf16<char16_t>);
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Step step = step_utf8(text, i);
        append_utf16(out, step.code_point);
        i += step.length;
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    return utf16_units_to_utf8(text);
}

std::vector<std::uint8_t> utf16le_bytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

std::u16string utf16_from_le_bytes(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return units;
}

// Windows' wchar_t is a UTF-16 unit. Where it is 32 bits wide (the native build of the tests)
// it holds a code point, so that these two stay usable and round-trip there too.
std::wstring to_wide(std::string_view utf8) {
    std::wstring wide;
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        const std::u16string units = utf8_to_utf16(utf8);
        wide.assign(units.begin(), units.end());
    } else {
        const std::u32string points = decode_utf8(utf8);
        wide.assign(points.begin(), points.end());
    }
    return wide;
}

std::string to_utf8(std::wstring_view wide) {
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        return utf16_units_to_utf8(wide);
    } else {
        std::string out;
        out.reserve(wide.size());
        for (const wchar_t c : wide) append_utf8(out, static_cast<char32_t>(c));
        return out;
    }
}
