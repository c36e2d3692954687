// The settings file beside the executable, read and written through the real file system.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/utf.h"
#include "model/settings_file.h"
#include "support/windows_probe.h"

namespace {

void write_file(const std::wstring& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Settings with_opacity(float opacity) {
    Settings s;
    s.overlay_opacity = opacity;
    s.minimize_to_tray = true;
    return s;
}

struct SettingsFileTest : testing::Test {
    std::wstring path = to_wide(ConfigFile::config_path());
    std::wstring temporary = path + L".tmp";
    void SetUp() override {
        DeleteFileW(path.c_str());
        DeleteFileW(temporary.c_str());
    }
    void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(SettingsFileTest, MissingFileIsToldApartAndSaveCreatesIt) {
    EXPECT_EQ(ConfigFile::load().state, SettingsFileState::Missing);
    ASSERT_TRUE(ConfigFile::save(with_opacity(30)));
    std::string bytes;
    ASSERT_TRUE(read_file(path, bytes));
    EXPECT_EQ(bytes, format_settings(with_opacity(30)));
    const SettingsFileRead read = ConfigFile::load();
    EXPECT_EQ(read.state, SettingsFileState::Read);
    EXPECT_EQ(read.content.settings, with_opacity(30));
    EXPECT_FALSE(exists(temporary));
}

TEST_F(SettingsFileTest, NotepadsByteOrderMarkAndLineEndingsAreRead) {
    write_file(path,
               "\xEF\xBB\xBF"
               "auto_start=true\r\noverlay_opacity=30\r\n");
    const SettingsFileRead read = ConfigFile::load();
    ASSERT_EQ(read.state, SettingsFileState::Read);
    EXPECT_TRUE(read.content.has_auto_start);
    EXPECT_TRUE(read.content.settings.start_with_windows);
    EXPECT_EQ(read.content.settings.overlay_opacity, 30.0f);
}

TEST_F(SettingsFileTest, SaveReplacesHandWrittenLinesWholeAndALeftOverTemporaryFile) {
    write_file(path,
               "# mine\r\nclose_to_tray=true\r\nextra line that is much longer than ours\r\n");
    write_file(temporary, "left behind by a crash");
    ASSERT_TRUE(ConfigFile::save(with_opacity(5)));
    std::string bytes;
    ASSERT_TRUE(read_file(path, bytes));
    EXPECT_EQ(bytes, format_settings(with_opacity(5)));
    EXPECT_FALSE(exists(temporary));
}

TEST_F(SettingsFileTest, LockedFileIsUnreadableAndAWriteLeavesItWhole) {
    ASSERT_TRUE(ConfigFile::save(with_opacity(30)));
    // Another program holds the file open without sharing: it cannot be read (which start-up
    // must not take for "no file"), and a write fails without harm: the old content stays and
    // no temporary file is left behind.
    const HANDLE lock =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ConfigFile::load().state, SettingsFileState::Unreadable);
    EXPECT_FALSE(ConfigFile::save(with_opacity(60)));
    EXPECT_FALSE(exists(temporary));
    CloseHandle(lock);
    EXPECT_EQ(ConfigFile::load().content.settings, with_opacity(30));
}

TEST_F(SettingsFileTest, AReaderAtAnyInstantSeesTheOldFileOrTheNewOneWhole) {
    ASSERT_TRUE(ConfigFile::save(with_opacity(10)));
    const std::string old_text = format_settings(with_opacity(10));
    const std::string new_text = format_settings(with_opacity(90));
    std::atomic<bool> writing{true};
    std::atomic<int> saved{0};
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i)
            saved += ConfigFile::save(with_opacity(i % 2 ? 90 : 10)) ? 1 : 0;
        writing = false;
    });
    int reads = 0;
    std::string failure;
    while (writing && failure.empty()) {
        // Opened as the program opens it: sharing everything, so a save can replace it.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            failure = "the file was missing for a moment: error " + std::to_string(GetLastError());
            break;
        }
        char buffer[1024];
        DWORD read = 0;
        const BOOL ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
        CloseHandle(file);
        const std::string seen(buffer, ok ? read : 0);
        if (seen != old_text && seen != new_text) failure = "a part of a file: " + seen;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(failure, "");
    EXPECT_GT(reads, 0);
    EXPECT_GT(saved.load(), 0);
}
