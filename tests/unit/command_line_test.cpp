#include <gtest/gtest.h>

#include "app/startup.h"

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWindowsRules) {
    struct Case {
        const char* line;
        Args expected;
    };
    const Case cases[] = {
        {R"(app.exe)", {"app.exe"}},
        {R"("C:\Program Files\T\app.exe" a b)", {R"(C:\Program Files\T\app.exe)", "a", "b"}},
        {"app.exe \t a\t\tb  ", {"app.exe", "a", "b"}},
        {R"(app.exe "a b" c)", {"app.exe", "a b", "c"}},
        {R"(app.exe a"b c"d)", {"app.exe", "ab cd"}},
        {R"(app.exe "")", {"app.exe", ""}},
        {R"(app.exe \"a\")", {"app.exe", R"("a")"}},
        {R"(app.exe a\\"b c")", {"app.exe", R"(a\b c)"}},
        {R"(app.exe a\\\"b)", {"app.exe", R"(a\"b)"}},
        {R"(app.exe a\\b\ c\)", {"app.exe", R"(a\\b\)", R"(c\)"}},
        {R"(app.exe "a""b" c)", {"app.exe", R"(a"b c)"}},
        {R"(app.exe """)", {"app.exe", R"(")"}},
        {R"(app.exe "a""b c")", {"app.exe", R"(a"b)", "c"}},
        // The program name has its own rule: backslashes are literal, the quote just ends it.
        {R"("C:\dir\"x y)", {R"(C:\dir\)", "x", "y"}},
        {R"(C:\a"b c)", {R"(C:\a"b)", "c"}},
        {R"("unterminated name)", {"unterminated name"}},
        {" leading", {"", "leading"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_command_line(c.line), c.expected) << c.line;
}

TEST(CommandLine, HiddenIsOneExactArgumentAndAnyOtherIsAUsageError) {
    // hidden: started hidden; error: a usage error; neither: a plain start.
    enum Outcome { plain, hidden, error };
    struct Case {
        const char* line;
        Outcome outcome;
    };
    const Case cases[] = {
        {R"("C:\Program Files\T\app.exe" --hidden)", hidden},
        {"app.exe\t--hidden\t", hidden},
        {R"("C:\dir\"--hidden)", hidden},
        {R"(app.exe "--hidden")", hidden},
        {R"(app.exe "--hid"den)", hidden},
        {R"(app.exe)", plain},
        {R"(--hidden)", plain},  // the program's name is no argument
        {R"("C:\My --hidden Folder\app.exe")", plain},
        {R"(app.exe --hidden other)", error},
        {R"(app.exe --HIDDEN)", error},
        {R"(app.exe --Hidden)", error},
        {R"(app.exe --hidden2)", error},
        {R"(app.exe x--hidden)", error},
        {R"(app.exe --hidden=true)", error},
        {R"(app.exe -hidden)", error},
        {R"(app.exe "--hidden now")", error},
        {R"(app.exe \"--hidden\")", error},
        {R"(app.exe \\"--hidden")", error},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_command_line(c.line);
        ASSERT_EQ(!parsed.ok(), c.outcome == error) << c.line;
        if (!parsed.ok()) {
            EXPECT_FALSE(parsed.error().empty()) << c.line;
            continue;
        }
        EXPECT_EQ(parsed.value().hidden, c.outcome == hidden) << c.line;
        EXPECT_FALSE(parsed.value().command) << c.line;
    }
}
