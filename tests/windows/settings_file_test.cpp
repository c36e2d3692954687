// The settings file beside the executable, read and written through the real file system.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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
    ASSERT_TRUE(ConfigFile::save(with_opacity(30)).ok());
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

TEST_F(SettingsFileTest, SaveKeepsHandWrittenLinesAndReplacesALeftOverTemporaryFile) {
    const std::string mine =
        "# mine\r\nclose_to_tray=true\r\nextra line that is much longer than ours\r\n";
    write_file(path, mine);
    write_file(temporary, "left behind by a crash");
    ASSERT_TRUE(ConfigFile::save(with_opacity(5)).ok());
    std::string bytes;
    ASSERT_TRUE(read_file(path, bytes));
    EXPECT_EQ(bytes, rewrite_settings(mine, with_opacity(5)));
    EXPECT_NE(bytes.find("# mine\r\nclose_to_tray=true\r\nextra line"), std::string::npos);
    EXPECT_FALSE(exists(temporary));
}

// Another program holds the file open without sharing (a backup or sync tool, an editor).
struct Lock {
    HANDLE handle;
    explicit Lock(const std::wstring& path)
        : handle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~Lock() { release(); }
    void release() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
};

TEST_F(SettingsFileTest, ALockedFileIsNeverWrittenOverAndASaveSucceedsOnceItIsLetGo) {
    ASSERT_TRUE(ConfigFile::save(with_opacity(30)).ok());
    Lock lock(path);
    ASSERT_NE(lock.handle, INVALID_HANDLE_VALUE);
    // It cannot be read (which start-up must not take for "no file"), and a save fails without
    // harm, saying why: the old content stays and no temporary file is left behind.
    const SettingsFileRead read = ConfigFile::load(std::chrono::milliseconds{0});
    EXPECT_EQ(read.state, SettingsFileState::Unreadable);
    EXPECT_EQ(read.problem, settings_file_in_use_text);
    const SettingsSaved failed = ConfigFile::save(with_opacity(60));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), settings_file_in_use_text);
    EXPECT_FALSE(exists(temporary));
    lock.release();
    EXPECT_EQ(ConfigFile::load().content.settings, with_opacity(30));
    // The same save, tried again, now succeeds.
    EXPECT_TRUE(ConfigFile::save(with_opacity(60)).ok());
    EXPECT_EQ(ConfigFile::load().content.settings, with_opacity(60));
}

TEST_F(SettingsFileTest, ReadingWaitsForAFileHeldForAMoment) {
    ASSERT_TRUE(ConfigFile::save(with_opacity(30)).ok());
    auto lock = std::make_unique<Lock>(path);
    ASSERT_EQ(ConfigFile::load(std::chrono::milliseconds{0}).state, SettingsFileState::Unreadable);
    // The other program lets go a moment later; reading with patience gets the file.
    std::thread other([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds{300});
        lock->release();
    });
    const SettingsFileRead read = ConfigFile::load(std::chrono::seconds{20});
    other.join();
    EXPECT_EQ(read.state, SettingsFileState::Read);
    EXPECT_EQ(read.content.settings, with_opacity(30));
}

TEST_F(SettingsFileTest, ALargeFileIsReadUpToTheLimitAndKeptWholeBySaving) {
    // A few good lines, then notes up to the limit, which falls inside a setting's line (the
    // part before it, "overlay_opacity=7", is not read), and a setting past it.
    std::string big = "auto_start=false\nclose_to_tray=true\nwarmth_intensity=20\n";
    const std::string note(99, 'n');
    const std::string crossing = "overlay_opacity=77\n";
    while (big.size() + 200 < settings_read_limit) big += note + "\n";
    big += std::string(settings_read_limit - 17 - big.size() - 1, 'n') + "\n";
    big += crossing;
    ASSERT_EQ(big.substr(settings_read_limit - 17, 17), "overlay_opacity=7");
    big += "overlay_opacity=88\n";
    for (int i = 0; i < 3000; ++i) big += note + "\n";
    write_file(path, big);

    const SettingsFileRead read = ConfigFile::load();
    ASSERT_EQ(read.state, SettingsFileState::Read);
    Settings expected;
    expected.minimize_to_tray = true;
    expected.warmth_intensity = 20;
    EXPECT_EQ(read.content.settings, expected);

    // A save rewrites the lines read and keeps every byte beyond them.
    Settings changed = expected;
    changed.warmth_intensity = 45;
    ASSERT_TRUE(ConfigFile::save(changed).ok());
    std::string bytes;
    ASSERT_TRUE(read_file(path, bytes));
    const std::size_t head =
        settings_head_length(std::string_view(big).substr(0, settings_read_limit), false);
    EXPECT_EQ(bytes, rewrite_settings(big.substr(0, head), changed) + big.substr(head));
    EXPECT_EQ(ConfigFile::load().content.settings, changed);
}

TEST_F(SettingsFileTest, AReaderAtAnyInstantSeesTheOldFileOrTheNewOneWhole) {
    ASSERT_TRUE(ConfigFile::save(with_opacity(10)).ok());
    const std::string old_text = format_settings(with_opacity(10));
    const std::string new_text = format_settings(with_opacity(90));
    std::atomic<bool> writing{true};
    std::atomic<int> saved{0};
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i)
            saved += ConfigFile::save(with_opacity(i % 2 ? 90 : 10)).ok() ? 1 : 0;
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
        // A reader that looks again at once holds the file open nearly all the time, and a
        // save cannot replace a file that is open: on a busy machine every save then gives
        // up. Readers of the settings (an editor, a sync tool) look now and then.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.join();
    EXPECT_EQ(failure, "");
    EXPECT_GT(reads, 0);
    EXPECT_GT(saved.load(), 0);
}
