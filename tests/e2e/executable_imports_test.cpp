// The built executable imports only libraries that Windows always takes from its own system
// directory. Any other DLL named in the import table is looked for beside the executable first:
// a portable copy in a Downloads folder would run a planted DLL of that name with the user's
// rights. Such libraries are loaded at run time from the system directory instead
// (base/system_library.h); a new import fails here with its name.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pe_imports.h"

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The known DLLs of current Windows (the values of the registry key KnownDLLs under
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager, on Windows 10 and 11): mapped from
// the system directory for every process, whatever the search order says.
constexpr const char* known_dlls[] = {
    "advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",    "difxapi.dll",
    "gdi32.dll",    "gdiplus.dll",  "imagehlp.dll", "imm32.dll",    "kernel32.dll", "msctf.dll",
    "msvcrt.dll",   "normaliz.dll", "nsi.dll",      "ole32.dll",    "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll",   "sechost.dll",  "setupapi.dll", "shcore.dll",   "shell32.dll",  "shlwapi.dll",
    "user32.dll",   "wldap32.dll",  "ws2_32.dll",
};

// Known DLLs, ntdll (in every process before anything else) and the API sets, which the
// loader resolves to system libraries by name and never looks for on the disk.
bool always_from_the_system(const std::string& dll) {
    const std::string name = lower(dll);
    if (name == "ntdll.dll" || name.starts_with("api-ms-win-")) return true;
    return std::find(std::begin(known_dlls), std::end(known_dlls), name) != std::end(known_dlls);
}

std::filesystem::path beside_this_test(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path() / name;
}

PeImports program_imports() {
    std::ifstream in(beside_this_test(L"tenebryx.exe"), std::ios::binary);
    if (!in) return {{}, "no tenebryx.exe beside the test"};
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    return read_pe_imports(bytes);
}

}  // namespace

TEST(ExecutableImports, OnlyLibrariesWindowsAlwaysTakesFromTheSystemDirectory) {
    const PeImports imports = program_imports();
    ASSERT_EQ(imports.error, "");
    // The table was found and read: every program imports kernel32.
    const auto kernel32 =
        std::find_if(imports.dlls.begin(), imports.dlls.end(),
                     [](const std::string& d) { return lower(d) == "kernel32.dll"; });
    EXPECT_NE(kernel32, imports.dlls.end());
    for (const std::string& dll : imports.dlls) {
        EXPECT_TRUE(always_from_the_system(dll))
            << dll
            << " is imported, so Windows looks for it beside the executable first: load "
               "it at run time through base/system_library.h";
    }
}

// Known DLLs too, but loaded with the executable they lengthen every start, and nothing needs
// them before the window shows: the program loads them when it first calls them.
TEST(ExecutableImports, TheShellAndComAreLoadedOnlyWhenFirstCalled) {
    const PeImports imports = program_imports();
    ASSERT_EQ(imports.error, "");
    for (const std::string& dll : imports.dlls) {
        const std::string name = lower(dll);
        EXPECT_TRUE(name != "shell32.dll" && name != "ole32.dll" && name != "oleaut32.dll")
            << dll << " is imported: call it through base/late_libraries_win32.h";
    }
}

// The same check on the libraries the program used to import, so the allow-list itself is
// kept honest: none of them is a known DLL.
TEST(ExecutableImports, LibrariesThatAreNotKnownDllsAreRefused) {
    for (const char* dll :
         {"dwmapi.dll", "wtsapi32.dll", "windowscodecs.dll", "dxva2.dll", "uxtheme.dll",
          "version.dll", "comctl32.dll", "winmm.dll", "ext-ms-win-ntuser-window-l1-1-0.dll"}) {
        EXPECT_FALSE(always_from_the_system(dll)) << dll;
    }
    EXPECT_TRUE(always_from_the_system("KERNEL32.dll"));
    EXPECT_TRUE(always_from_the_system("api-ms-win-crt-runtime-l1-1-0.dll"));
}
