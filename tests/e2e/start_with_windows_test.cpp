// The two options of the header switched with the mouse on the built program: "Start with
// Windows" writes the settings file and the Run value, and removes the value when switched
// off; "Minimize to Tray" writes only the file.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/program_under_test.h"
#include "support/screen_capture.h"

using namespace std::chrono_literals;

namespace {

constexpr wchar_t run_key[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t approved_key[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr wchar_t value_name[] = L"Tenebryx";

struct RegistryValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

std::optional<RegistryValue> read_value(HKEY hive, const wchar_t* key) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(hive, key, value_name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegistryValue v{type, std::vector<BYTE>(size)};
    if (RegGetValueW(hive, key, value_name, RRF_RT_ANY | RRF_NOEXPAND, &type, v.data.data(),
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    v.data.resize(size);
    return v;
}

void write_or_delete(HKEY hive, const wchar_t* key, const std::optional<RegistryValue>& value) {
    if (value) {
        (void)RegSetKeyValueW(hive, key, value_name, value->type, value->data.data(),
                              static_cast<DWORD>(value->data.size()));
    } else {
        (void)RegDeleteKeyValueW(hive, key, value_name);
    }
}

// Puts back, when the test ends, the program's values in the Run and StartupApproved keys of
// both hives as they were when it began; none is there while the test runs.
class RegistryRestored {
  public:
    RegistryRestored() {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            saved_[i] = read_value(slots_[i].hive, slots_[i].key);
            write_or_delete(slots_[i].hive, slots_[i].key, std::nullopt);
        }
    }
    ~RegistryRestored() {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            write_or_delete(slots_[i].hive, slots_[i].key, saved_[i]);
        }
    }
    RegistryRestored(const RegistryRestored&) = delete;
    RegistryRestored& operator=(const RegistryRestored&) = delete;

  private:
    struct Slot {
        HKEY hive;
        const wchar_t* key;
    };
    std::array<Slot, 4> slots_{{{HKEY_LOCAL_MACHINE, run_key},
                                {HKEY_CURRENT_USER, run_key},
                                {HKEY_LOCAL_MACHINE, approved_key},
                                {HKEY_CURRENT_USER, approved_key}}};
    std::array<std::optional<RegistryValue>, 4> saved_;
};

// The Run value of whichever hive holds one.
std::optional<RegistryValue> run_value() {
    if (auto v = read_value(HKEY_LOCAL_MACHINE, run_key)) return v;
    return read_value(HKEY_CURRENT_USER, run_key);
}

bool no_run_value() {
    return !read_value(HKEY_LOCAL_MACHINE, run_key) && !read_value(HKEY_CURRENT_USER, run_key);
}

std::wstring text_of(const RegistryValue& v) {
    std::wstring text(reinterpret_cast<const wchar_t*>(v.data.data()), v.data.size() / 2);
    return text;
}

// The executable's full path as the program itself sees it.
std::wstring module_path_of(const ProgramUnderTest& program) {
    wchar_t path[MAX_PATH];
    const std::wstring exe = program.exe().wstring();
    const DWORD n = GetLongPathNameW(exe.c_str(), path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(path, n) : exe;
}

// The settings file begins with the two options' lines, as older copies read them.
bool file_begins(const ProgramUnderTest& program, const std::string& text) {
    const auto file = program.settings_file();
    return file && file->starts_with(text);
}

}  // namespace

TEST(StartWithWindowsEndToEnd, SwitchingOnWritesFileAndRunValueAndOffRemovesIt) {
    RegistryRestored registry;
    ProgramUnderTest program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_until([&] { return program.engine_is_cycling(); }, 20s));
    const DrawnWindow drawn(AppState{});
    const gui::Point box = drawn.bounds("Start with Windows").center();

    click_at(window, box);
    ASSERT_TRUE(wait_until(
        [&] { return file_begins(program, "auto_start=true\nclose_to_tray=false\n"); }, 10s));
    ASSERT_TRUE(wait_until([] { return run_value().has_value(); }, 10s));
    const RegistryValue value = *run_value();
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    // The command and one space, with its terminating NUL.
    const std::wstring expected = L"\"" + module_path_of(program) + L"\" --hidden ";
    EXPECT_EQ(text_of(value), expected + L'\0');

    click_at(window, box);
    EXPECT_TRUE(wait_until(
        [&] { return file_begins(program, "auto_start=false\nclose_to_tray=false\n"); }, 10s));
    EXPECT_TRUE(wait_until(no_run_value, 10s));
}

TEST(StartWithWindowsEndToEnd, MinimizeToTrayWritesOnlyTheFile) {
    RegistryRestored registry;
    ProgramUnderTest program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(wait_until([&] { return program.engine_is_cycling(); }, 20s));
    const DrawnWindow drawn(AppState{});

    click_at(window, drawn.bounds("Minimize to Tray").center());
    // The engine writes the file once it has taken the option's snapshot, registry and all.
    ASSERT_TRUE(wait_until(
        [&] { return file_begins(program, "auto_start=false\nclose_to_tray=true\n"); }, 10s));
    EXPECT_TRUE(no_run_value());

    // The option is in force: a close request now hides the window instead of ending.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) == FALSE; }, 10s));
    EXPECT_EQ(program.wait_for_exit(0), std::nullopt);
}

namespace {

void put_value(HKEY hive, const wchar_t* key, DWORD type, const std::vector<BYTE>& data) {
    ASSERT_EQ(
        RegSetKeyValueW(hive, key, value_name, type, data.data(), static_cast<DWORD>(data.size())),
        ERROR_SUCCESS);
}

std::vector<BYTE> sz_data(const std::wstring& text) {
    std::vector<BYTE> data((text.size() + 1) * 2, 0);
    std::memcpy(data.data(), text.c_str(), text.size() * 2);
    return data;
}

// The Run value this copy writes for itself.
std::wstring own_command(const ProgramUnderTest& program) {
    return L"\"" + module_path_of(program) + L"\" --hidden ";
}

// The entry as Task Manager leaves it when the user disables it: 0x03 and a time stamp.
const std::vector<BYTE> disabled_in_task_manager{0x03, 0,    0,    0,    0x5E, 0x1C,
                                                 0x33, 0x7A, 0x12, 0xD9, 0xD8, 0x01};

}  // namespace

TEST(StartWithWindowsEndToEnd, ASettingsFileLockedAtStartNeverRemovesTheRegistration) {
    RegistryRestored registry;
    HANDLE lock = INVALID_HANDLE_VALUE;
    ProgramUnderTest program(
        "auto_start=true\nclose_to_tray=false\n", L"", [&](const ProgramUnderTest& p) {
            put_value(HKEY_CURRENT_USER, run_key, REG_SZ, sz_data(own_command(p)));
            // Another program holds the file, sharing nothing, while this one starts.
            lock = CreateFileW((p.folder() / "tenebryx_config.txt").c_str(), GENERIC_READ, 0,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        });
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(read_value(HKEY_CURRENT_USER, run_key).has_value());
    CloseHandle(lock);

    // The option shows what Windows will do: on. A change of another option now saves it so.
    const DrawnWindow drawn(AppState{});
    click_at(window, drawn.bounds("Minimize to Tray").center());
    EXPECT_TRUE(wait_until(
        [&] { return file_begins(program, "auto_start=true\nclose_to_tray=true\n"); }, 10s))
        << program.settings_file().value_or("<no file>");
    EXPECT_TRUE(read_value(HKEY_CURRENT_USER, run_key).has_value());
}

TEST(StartWithWindowsEndToEnd, ARunValueOfAMovedCopyIsMadeToStartThisOne) {
    RegistryRestored registry;
    const std::wstring old_place = L"\"C:\\Tenebryx moved away\\tenebryx.exe\" --hidden ";
    put_value(HKEY_CURRENT_USER, run_key, REG_SZ, sz_data(old_place));
    ProgramUnderTest program("auto_start=true\nclose_to_tray=false\n", L"--hidden");
    ASSERT_TRUE(program.started());
    const std::wstring expected = own_command(program) + L'\0';
    EXPECT_TRUE(wait_until(
        [&] {
            const auto value = read_value(HKEY_CURRENT_USER, run_key);
            return value && value->type == REG_SZ && text_of(*value) == expected;
        },
        20s));
    // Rewritten where it was; nothing added machine-wide.
    EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, run_key).has_value());
}

// Task Manager has disabled the entry (its newer form: 03 and no time), and the last session
// wrote "auto_start=false" because the option showed off. The entry stays in Task Manager's
// list, disabled, through this start and the next change.
TEST(StartWithWindowsEndToEnd, AnEntryDisabledInTaskManagerStaysDisabledAndTheOptionShowsOff) {
    RegistryRestored registry;
    const std::vector<BYTE> disabled_without_time{0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ProgramUnderTest program(
        "auto_start=false\nclose_to_tray=false\n", L"", [&](const ProgramUnderTest& p) {
            put_value(HKEY_CURRENT_USER, run_key, REG_SZ, sz_data(own_command(p)));
            put_value(HKEY_CURRENT_USER, approved_key, REG_BINARY, disabled_without_time);
            // A number where a command belongs, machine-wide: it does not stop the user's entry
            // from being looked at.
            put_value(HKEY_LOCAL_MACHINE, run_key, REG_DWORD, {1, 0, 0, 0});
        });
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    const DrawnWindow drawn(AppState{});
    click_at(window, drawn.bounds("Minimize to Tray").center());
    EXPECT_TRUE(wait_until(
        [&] { return file_begins(program, "auto_start=false\nclose_to_tray=true\n"); }, 10s))
        << program.settings_file().value_or("<no file>");
    const auto approval = read_value(HKEY_CURRENT_USER, approved_key);
    ASSERT_TRUE(approval.has_value());
    EXPECT_EQ(approval->data, disabled_without_time);
    const auto run = read_value(HKEY_CURRENT_USER, run_key);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(text_of(*run), own_command(program) + L'\0');
    EXPECT_TRUE(read_value(HKEY_LOCAL_MACHINE, run_key).has_value());
}

// The file says off, but the entry is there and enabled (switched on again in Task Manager, or
// the file was restored from elsewhere): Windows will start the program, so the option shows
// on and the next save says so.
TEST(StartWithWindowsEndToEnd, TheRegistryNotTheFileSaysWhetherTheProgramStartsWithWindows) {
    RegistryRestored registry;
    ProgramUnderTest program(
        "auto_start=false\nclose_to_tray=false\n", L"", [&](const ProgramUnderTest& p) {
            put_value(HKEY_CURRENT_USER, run_key, REG_SZ, sz_data(own_command(p)));
            put_value(HKEY_CURRENT_USER, approved_key, REG_BINARY,
                      {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        });
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    const DrawnWindow drawn(AppState{});
    click_at(window, drawn.bounds("Minimize to Tray").center());
    EXPECT_TRUE(wait_until(
        [&] { return file_begins(program, "auto_start=true\nclose_to_tray=true\n"); }, 10s))
        << program.settings_file().value_or("<no file>");
    EXPECT_TRUE(read_value(HKEY_CURRENT_USER, run_key).has_value());
}
