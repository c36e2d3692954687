// UTF-8 and UTF-16: decoding, checking, trimming and converting, on the malformed input the
// readers of outside data (the settings file, the registry, the system's UTF-16) may meet.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/utf.h"

namespace {

constexpr char32_t R = replacement_character;

std::string hex(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X ", static_cast<unsigned char>(c));
        text += h;
    }
    return text;
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string code_points;
    bool valid;
};

// Each maximal ill-formed subsequence is one U+FFFD: a byte that can start nothing, or the
// start of a sequence up to the first byte that cannot continue it.
const std::vector<Utf8Case>& utf8_cases() {
    static const std::vector<Utf8Case> cases = {
        {"empty", "", U"", true},
        {"ASCII", "Tenebryx 1.0", U"Tenebryx 1.0", true},
        {"NUL is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3), true},
        {"two bytes", "\xC3\xA9", U"\u00E9", true},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC", true},
        {"four bytes", "\xF0\x9F\x94\x84", U"\U0001F504", true},
        {"smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80",
         U"\u0080\u0800\U00010000", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
        {"next to the surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\uD7FF\uE000", true},
        {"byte-order mark is a character",
         "\xEF\xBB\xBF"
         "a",
         U"\uFEFFa", true},
        {"noncharacter U+FFFF is well-formed", "\xEF\xBF\xBF", U"\uFFFF", true},
        // Overlong forms.
        {"overlong slash, two bytes", "\xC0\xAF", {R, R}, false},
        {"overlong, C1 lead", "\xC1\xBF", {R, R}, false},
        {"overlong, three bytes", "\xE0\x80\xAF", {R, R, R}, false},
        {"overlong, four bytes", "\xF0\x8F\xBF\xBF", {R, R, R, R}, false},
        // Encoded surrogates.
        {"encoded high surrogate", "\xED\xA0\x80", {R, R, R}, false},
        {"encoded low surrogate", "\xED\xBF\xBF", {R, R, R}, false},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB4\x84", {R, R, R, R, R, R}, false},
        // Beyond U+10FFFF.
        {"U+110000", "\xF4\x90\x80\x80", {R, R, R, R}, false},
        {"F5 lead", "\xF5\x80\x80\x80", {R, R, R, R}, false},
        {"FE and FF", "\xFE\xFF", {R, R}, false},
        // Cut short.
        {"lone continuation byte", "a\x80z", {U'a', R, U'z'}, false},
        {"two-byte lead at the end", "a\xC3", {U'a', R}, false},
        {"two-byte lead before ASCII",
         "\xC3"
         "a",
         {R, U'a'},
         false},
        {"three-byte sequence cut by the end", "a\xE2\x82", {U'a', R}, false},
        {"four-byte sequence cut by the end", "\xF0\x9F\x94", {R}, false},
        {"four-byte sequence cut by a new lead", "\xF0\x9F\xC3\xA9", {R, U'\u00E9'}, false},
        {"one continuation too many", "\xF0\x9F\x94\x84\x84", {U'\U0001F504', R}, false},
        // The Unicode Standard's own example of the practice (its table 3-8).
        {"standard's example",
         "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         {U'a', R, R, R, U'b', R, U'c', R, R, U'd'},
         false},
    };
    return cases;
}

}  // namespace

TEST(Utf8, DecodingAndValidity) {
    for (const Utf8Case& c : utf8_cases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + hex(c.bytes));
        EXPECT_EQ(decode_utf8(c.bytes), c.code_points);
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    }
}

TEST(Utf8, ToUtf16AndBackKeepsWellFormedTextAndRepairsTheRest) {
    for (const Utf8Case& c : utf8_cases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + hex(c.bytes));
        const std::u16string units = utf8_to_utf16(c.bytes);
        // Whatever came in, what goes out is well-formed and says the same code points.
        EXPECT_TRUE(is_valid_utf16(units));
        EXPECT_EQ(decode_utf16(units), c.code_points);
        const std::string back = utf16_to_utf8(units);
        EXPECT_TRUE(is_valid_utf8(back));
        if (c.valid) {
            EXPECT_EQ(back, c.bytes);
        }
        // The crossings to Win32 do the same.
        EXPECT_EQ(decode_utf8(to_utf8(to_wide(c.bytes))), c.code_points);
    }
}

TEST(Utf8, SupplementaryCharactersTakeTwoUnits) {
    EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x94\x84"), (std::u16string{0xD83D, 0xDD04}));
    EXPECT_EQ(utf8_to_utf16("\xF4\x8F\xBF\xBF"), (std::u16string{0xDBFF, 0xDFFF}));
    EXPECT_EQ(utf8_to_utf16("\xF0\x90\x80\x80"), (std::u16string{0xD800, 0xDC00}));
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string utf8;
        bool valid;
    };
    const Case cases[] = {
        {"empty", u"", "", true},
        {"basic plane", u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC", true},
        {"pair", {0xD83D, 0xDD04}, "\xF0\x9F\x94\x84", true},
        {"byte-order mark", u"\uFEFF", "\xEF\xBB\xBF", true},
        {"high surrogate at the end", {u'a', 0xD83D}, "a\xEF\xBF\xBD", false},
        {"high surrogate before another character",
         {0xD83D, u'a'},
         "\xEF\xBF\xBD"
         "a",
         false},
        {"two high surrogates, then a low one",
         {0xD83D, 0xD83D, 0xDD04},
         "\xEF\xBF\xBD\xF0\x9F\x94\x84",
         false},
        {"low surrogate alone",
         {0xDD04, u'a'},
         "\xEF\xBF\xBD"
         "a",
         false},
        {"pair in the wrong order", {0xDD04, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16_to_utf8(c.units), c.utf8);
        EXPECT_EQ(is_valid_utf16(c.units), c.valid);
    }
}

TEST(Utf, ValuesThatAreNoCharacterAreNeverEncoded) {
    for (const char32_t bad :
         {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(static_cast<unsigned long>(bad));
        std::string utf8;
        append_utf8(utf8, bad);
        EXPECT_EQ(utf8, "\xEF\xBF\xBD");
        std::u16string utf16;
        append_utf16(utf16, bad);
        EXPECT_EQ(utf16, u"\uFFFD");
    }
}

TEST(Utf16, LittleEndianBytes) {
    EXPECT_EQ(utf16le_bytes(u"A\u20AC"), (std::vector<std::uint8_t>{0x41, 0x00, 0xAC, 0x20}));
    EXPECT_EQ(utf16le_bytes(std::u16string{0xD83D, 0xDD04}),
              (std::vector<std::uint8_t>{0x3D, 0xD8, 0x04, 0xDD}));
    const std::vector<std::uint8_t> odd{0x41, 0x00, 0xAC, 0x20, 0x42};
    EXPECT_EQ(utf16_from_le_bytes(odd), u"A\u20AC");  // the odd last byte is no unit
    EXPECT_EQ(utf16_from_le_bytes(utf16le_bytes(u"\uFEFFx")), u"\uFEFFx");
}

TEST(Utf8, TrimmingRemovesUnicodeWhiteSpaceOnly) {
    struct Case {
        const char* name;
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"only space", " \t\r\n\v\f", ""},
        {"inner space stays", "  a b  ", "a b"},
        {"no-break, ideographic and line separators",
         "\xC2\xA0\xE3\x80\x80"
         "a"
         "\xE2\x80\xA8\xE2\x80\xA9",
         "a"},
        {"next line, ogham, hair, narrow and mathematical spaces",
         "\xC2\x85\xE1\x9A\x80"
         "a"
         "\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F",
         "a"},
        {"zero-width space is no white space",
         "\xE2\x80\x8B"
         "a",
         "\xE2\x80\x8B"
         "a"},
        {"byte-order mark is no white space",
         "\xEF\xBB\xBF"
         "a ",
         "\xEF\xBB\xBF"
         "a"},
        {"malformed bytes are kept, the space beyond them goes", " \xFF a \xC3 ", "\xFF a \xC3"},
        {"a space cut short is no space", "a\xE3\x80", "a\xE3\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + hex(c.text));
        EXPECT_EQ(trim_unicode_space(c.text), c.trimmed);
    }
}
