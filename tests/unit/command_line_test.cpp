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

TEST(CommandLine, HiddenIsOneExactArgumentAnywhere) {
    struct Case {
        const char* line;
        bool hidden;
    };
    const Case cases[] = {
        {R"("C:\Program Files\T\app.exe" --hidden)", true},
        {R"(app.exe --hidden other)", true},
        {R"(app.exe first --hidden last)", true},
        {R"(app.exe first second --hidden)", true},
        {"app.exe\t--hidden\t", true},
        {R"(--hidden)", true},  // the program name counts too
        {R"("C:\dir\"--hidden)", true},
        {R"(app.exe "--hidden")", true},
        {R"(app.exe "--hid"den)", true},
        {R"(app.exe)", false},
        {R"(app.exe --HIDDEN)", false},
        {R"(app.exe --Hidden)", false},
        {R"(app.exe --hidden2)", false},
        {R"(app.exe x--hidden)", false},
        {R"(app.exe --hidden=true)", false},
        {R"(app.exe -hidden)", false},
        {R"(app.exe "--hidden now")", false},
        {R"(app.exe \"--hidden\")", false},
        {R"(app.exe \\"--hidden")", false},
        {R"("C:\My --hidden Folder\app.exe")", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(has_hidden_argument(split_command_line(c.line)), c.hidden) << c.line;
    }
}
