// What Explorer and the loader read from the executable: its version details and manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/windows_probe.h"

namespace {

std::wstring exe_path() {
    return test_binary_dir() + L"tenebryx.exe";
}

std::wstring version_string(const std::vector<BYTE>& info, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        return {};
    return std::wstring(value, length ? length - 1 : 0);
}

}  // namespace

TEST(Resources, VersionDetailsReadBack) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe_path().c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe_path().c_str(), 0, size, info.data()));
    EXPECT_EQ(version_string(info, L"ProductName"), L"Tenebryx");
    EXPECT_EQ(version_string(info, L"OriginalFilename"), L"tenebryx.exe");
    EXPECT_FALSE(version_string(info, L"CompanyName").empty());
    EXPECT_FALSE(version_string(info, L"FileDescription").empty());
    EXPECT_FALSE(version_string(info, L"ProductVersion").empty());

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    const std::wstring text_version = version_string(info, L"FileVersion");
    const std::wstring fixed_version = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                       std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                       std::to_wstring(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(text_version, fixed_version);
}

TEST(Resources, ManifestDeclaresDpiAwarenessSystemsAndUtf8) {
    const HMODULE module = LoadLibraryExW(
        exe_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(resource, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    const std::string manifest(bytes, SizeofResource(module, resource));
    FreeLibrary(module);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
    EXPECT_NE(manifest.find("<activeCodePage"), std::string::npos);
    EXPECT_NE(manifest.find(">UTF-8<"), std::string::npos);
    EXPECT_NE(manifest.find("asInvoker"), std::string::npos);
}

TEST(Resources, GuiSubsystemAndOnlySystemDllsImported) {
    // Mapped as an image, so addresses inside it are relative to its base.
    const HMODULE module = LoadLibraryExW(
        exe_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    // The low bits of a data-file handle flag the mapping; the image starts at the aligned base.
    const auto* base =
        reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR{3});
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);

    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(directory.VirtualAddress, 0u);
    std::vector<std::string> imported;
    for (auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        std::string name = reinterpret_cast<const char*>(base + entry->Name);
        for (auto& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        imported.push_back(name);
    }
    FreeLibrary(module);
    EXPECT_FALSE(imported.empty());
    // Statically linked: a portable copy needs no runtime DLL beside it.
    for (const auto& name : imported) {
        EXPECT_EQ(name.find("libstdc++"), std::string::npos) << name;
        EXPECT_EQ(name.find("libgcc"), std::string::npos) << name;
        EXPECT_EQ(name.find("libwinpthread"), std::string::npos) << name;
        // Loaded at run time from the system directory, and only when needed.
        for (const char* optional : {"dxva2", "nvapi", "d3d11", "dxgi"}) {
            EXPECT_EQ(name.find(optional), std::string::npos)
                << name << " must be loaded at run time";
        }
    }
}

// Explorer's icon for the executable: one group with every size the shell asks for, each an
// image the system decodes at exactly that size, with the artwork's transparent corners.
TEST(Resources, IconGroupHoldsEverySizeTheShellAsksFor) {
    const HMODULE module = LoadLibraryExW(
        exe_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(directory, nullptr);
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        SCOPED_TRACE(size);
        // The entry the system picks for this size, then its image.
        const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0);
        const HRSRC entry = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
        ASSERT_NE(entry, nullptr);
        auto* image = static_cast<BYTE*>(LockResource(LoadResource(module, entry)));
        const HICON icon = CreateIconFromResourceEx(image, SizeofResource(module, entry), TRUE,
                                                    0x00030000, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        // Drawn on white, the top-left corner (outside the rounded tile) stays white and the
        // middle shows the indigo tile.
        const HDC screen = GetDC(nullptr);
        const HDC dc = CreateCompatibleDC(screen);
        const HBITMAP canvas = CreateCompatibleBitmap(screen, size, size);
        const HGDIOBJ old = SelectObject(dc, canvas);
        const RECT all{0, 0, size, size};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_TRUE(DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
        const COLORREF corner = GetPixel(dc, 0, 0);
        const COLORREF middle = GetPixel(dc, size / 2, size / 2);
        EXPECT_GE(GetRValue(corner), 250) << std::hex << corner;
        EXPECT_GE(GetGValue(corner), 250) << std::hex << corner;
        EXPECT_LT(GetRValue(middle), 128) << std::hex << middle;  // the indigo tile
        EXPECT_GT(GetBValue(middle), 128) << std::hex << middle;
        SelectObject(dc, old);
        DeleteObject(canvas);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}
