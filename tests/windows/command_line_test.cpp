#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "base/utf.h"

// The portable splitting agrees with the system's own on the lines that differ between
// quoting rules.
TEST(CommandLineSystem, SplittingMatchesTheSystem) {
    const wchar_t* lines[] = {
        LR"("C:\Program Files\T\app.exe" --hidden)",
        LR"(app.exe a"b c"d e)",
        LR"(app.exe "")",
        LR"(app.exe \"a\" b)",
        LR"(app.exe a\\"b c" d)",
        LR"(app.exe a\\\"b c)",
        LR"(app.exe a\\b\ c\)",
        LR"(app.exe "a""b" c)",
        LR"(app.exe "a""b c")",
        LR"(app.exe """ x)",
        LR"(app.exe """" x)",
        LR"(app.exe """"" x)",
        LR"(app.exe a""b""c)",
        LR"("C:\dir\"x y)",
        LR"(C:\a"b c)",
        LR"("unterminated name)",
        L" leading space",
        L"app.exe\t--hidden\t",
        L"app.exe  \"--hid\"den  \"Zo\u00EB \U0001D11E\"",
    };
    for (const wchar_t* line : lines) {
        int count = 0;
        LPWSTR* argv = CommandLineToArgvW(line, &count);
        ASSERT_NE(argv, nullptr);
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) expected.push_back(to_utf8(argv[i]));
        LocalFree(argv);
        EXPECT_EQ(split_command_line(to_utf8(line)), expected) << to_utf8(line);
    }
}
