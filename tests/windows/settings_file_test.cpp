#include <windows.h>

#include <gtest/gtest.h>

#include "model/settings_file.h"
#include "base/utf.h"
#include "support/windows_probe.h"

namespace {

void write_file(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

struct SettingsFileTest : testing::Test {
    std::wstring path = to_wide(ConfigFile::config_path());
    void SetUp() override { DeleteFileW(path.c_str()); }
    void TearDown() override { DeleteFileW(path.c_str()); }
};

}  // namespace

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndSaveCreatesIt) {
    EXPECT_EQ(ConfigFile::load(), (PersistedSettings{false, false}));
    ConfigFile::save({true, false});
    std::string bytes;
    ASSERT_TRUE(read_file(path, bytes));
    EXPECT_EQ(bytes, "auto_start=true\nclose_to_tray=false\n");
    EXPECT_EQ(ConfigFile::load(), (PersistedSettings{true, false}));
}

TEST_F(SettingsFileTest, SaveReplacesHandWrittenLinesWhole) {
    write_file(path, "# mine\r\nclose_to_tray=true\r\nextra line that is much longer than ours\r\n");
    EXPECT_EQ(ConfigFile::load(), (PersistedSettings{false, true}));
    ConfigFile::save({false, true});
    std::string bytes;
    ASSERT_TRUE(read_file(path, bytes));
    EXPECT_EQ(bytes, "auto_start=false\nclose_to_tray=true\n");
}

TEST_F(SettingsFileTest, LockedOrUnwritableFileIsIgnoredQuietly) {
    ConfigFile::save({true, true});
    // Another program holds the file open without sharing: reading gives the defaults and a
    // write fails without harm; the old content stays.
    const HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ConfigFile::load(), (PersistedSettings{false, false}));
    ConfigFile::save({false, false});
    CloseHandle(lock);
    EXPECT_EQ(ConfigFile::load(), (PersistedSettings{true, true}));
}
