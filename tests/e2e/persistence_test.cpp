// The built program keeps what the user set across a restart and a log-off, and runs once per
// session.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/overlay.h"
#include "model/settings_file.h"
#include "support/program_under_test.h"
#include "support/screen_capture.h"
#include "ui/view.h"

using namespace std::chrono_literals;

namespace {

FILETIME write_time(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool holds(const std::optional<std::string>& file, const std::string& line) {
    return file && file->find("\n" + line + "\n") != std::string::npos;
}

// Every top-level window of a process, visible or not.
std::vector<HWND> all_windows(const ProgramUnderTest& program) {
    return program.windows(nullptr, nullptr);
}

// Dimming windows of every process on the display.
int dimming_windows_anywhere() {
    int count = 0;
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, L"PureGdiOverlay", nullptr)) != nullptr) ++count;
    return count;
}

// Sets a slider with one click at the value's place on its track.
void click_slider(HWND window, const gui::Rect& slider, float value) {
    click_at(window, {gui::slider_handle_x(slider, value), slider.center().y});
}

}  // namespace

TEST(PersistenceEndToEnd, ARestartKeepsThirtyPercentDimming) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    const DrawnWindow drawn(AppState{});
    click_slider(window, drawn.bounds("Opacity: {}%"), 30);
    ASSERT_TRUE(wait_until([&] { return program.dims_with(76); }, 10s)) << program.describe();

    // Quit at once, before the change has settled: it is saved on the way out.
    click_at(window, drawn.bounds("❌ Quit App").center());
    ASSERT_EQ(program.wait_for_exit(10000), 0u) << program.describe();
    const auto saved = program.settings_file();
    ASSERT_TRUE(holds(saved, "overlay_opacity=30")) << saved.value_or("<no file>");
    ASSERT_EQ(saved->rfind("auto_start=false\nclose_to_tray=false\n", 0), 0u);
    const FILETIME written = write_time(program.folder() / "tenebryx_config.txt");

    // As at log-on: hidden, and dimmed as the user left it, without a window to look at.
    const unsigned long long started = tick_ms();
    ASSERT_TRUE(program.start_again(L"--hidden"));
    EXPECT_TRUE(wait_until([&] { return program.dims_with(76); }, 20s)) << program.describe();
    std::printf("dimmed %llu ms after the start\n", tick_ms() - started);
    EXPECT_TRUE(wait_until([&] { return program.main_window() != nullptr; }, 20s));
    EXPECT_FALSE(IsWindowVisible(program.main_window()));
    // Nothing is written at start-up.
    EXPECT_EQ(program.settings_file(), saved);
    const FILETIME after = write_time(program.folder() / "tenebryx_config.txt");
    EXPECT_EQ(CompareFileTime(&written, &after), 0);
}

TEST(PersistenceEndToEnd, TheEndOfTheSessionSavesTheLatestChange) {
    ProgramUnderTest program;
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);
    const DrawnWindow drawn(AppState{});
    click_slider(window, drawn.bounds("Opacity: {}%"), 30);
    ASSERT_TRUE(wait_until([&] { return program.dims_with(76); }, 10s)) << program.describe();

    // As Windows ends a session: every top-level window is asked, then told, and the process
    // may be ended as soon as the last answer is in.
    for (const UINT message : {WM_QUERYENDSESSION, WM_ENDSESSION}) {
        for (HWND w : all_windows(program)) {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(w, message, message == WM_ENDSESSION ? TRUE : 0, ENDSESSION_LOGOFF,
                                SMTO_ABORTIFHUNG, 5000, &answer);
        }
    }
    const auto file = program.settings_file();
    EXPECT_TRUE(holds(file, "overlay_opacity=30")) << file.value_or("<no file>");
}

TEST(PersistenceEndToEnd, ASecondStartShowsTheFirstCopyAndEnds) {
    ProgramUnderTest first(nullptr, L"--hidden");
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(wait_until([&] { return first.main_window() && first.engine_is_cycling(); }, 20s));
    const HWND window = first.main_window();
    ASSERT_FALSE(IsWindowVisible(window));
    // A window of another program that only shares the title (an Explorer window open on a
    // folder named so) must not be the one brought forward.
    const HWND decoy = CreateWindowExW(0, L"STATIC", L"Tenebryx", WS_OVERLAPPEDWINDOW, 600, 100,
                                       200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(decoy, nullptr);
    const int dimming_before = dimming_windows_anywhere();

    // Another copy, from another folder.
    ProgramUnderTest second;
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.wait_for_exit(30000), 0u);
    EXPECT_TRUE(wait_until([&] { return IsWindowVisible(window) != FALSE; }, 10s));
    EXPECT_FALSE(IsWindowVisible(decoy));
    EXPECT_EQ(dimming_windows_anywhere(), dimming_before);
    EXPECT_FALSE(second.settings_file().has_value());

    // A second start at log-on ends quietly: the first copy's window stays as it is.
    ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(window) == FALSE; }, 5s));
    ProgramUnderTest hidden(nullptr, L"--hidden");
    ASSERT_TRUE(hidden.started());
    EXPECT_EQ(hidden.wait_for_exit(30000), 0u);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(first.wait_for_exit(0), std::nullopt);
    DestroyWindow(decoy);
}

TEST(PersistenceEndToEnd, AFileHeldByAnotherProgramAtStartUpLosesNothing) {
    // Everything the user set, with a note of their own and a key of a newer version.
    const std::string file_lines[] = {
        "auto_start=false",
        "close_to_tray=false",
        "# evening setup, by hand",
        "overlay_opacity=35",
        "warmth_intensity=20",
        "overlay_dark_level=10",
        "overlay_bright_level=55",
        "ddc_dark_level=70",
        "ddc_bright_level=15",
        "ddc_warning_acknowledged=true",
        "shortcut_darker=Ctrl+Alt+F1",
        "shortcut_brighter=Ctrl+Alt+F2",
        "shortcut_pause=Ctrl+Alt+F3",
        "future_setting=on",
    };
    std::string file;
    for (const std::string& line : file_lines) file += line + "\n";

    // A backup or sync tool holds the file, without sharing, while the program starts.
    HANDLE lock = INVALID_HANDLE_VALUE;
    ProgramUnderTest program(file.c_str(), L"", [&lock](const ProgramUnderTest& p) {
        lock = CreateFileW((p.folder() / "tenebryx_config.txt").c_str(), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    });
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_NE(window, nullptr);

    // It started on the defaults, and says why the settings cannot be saved.
    AppState locked;
    locked.settings_problem = settings_file_in_use_text;
    const DrawnWindow drawn(locked);
    const std::string banner = settings_unsaved_text(settings_file_in_use_text);
    EXPECT_TRUE(wait_until([&] { return drawn.window_shows(window, banner); }, 10s))
        << drawn.difference(window, banner);
    EXPECT_TRUE(save_png(capture_drawn(window),
                         (screenshot_folder() / "program-settings-unsaved.png").string()));

    // The other program lets go: the program reads the file (it looks again by itself) and
    // shows what it holds, without the note.
    CloseHandle(lock);
    AppState read;
    read.settings.overlay_opacity = 35;
    read.settings.warmth_intensity = 20;
    const DrawnWindow drawn_read(read);
    EXPECT_TRUE(wait_until([&] { return drawn_read.window_shows(window, "Opacity: 35%"); }, 20s))
        << drawn_read.difference(window, "Opacity: 35%");
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(35)); }, 10s))
        << program.describe();
    // Nothing was written for it.
    EXPECT_EQ(program.settings_file(), file);

    // The user moves one slider.
    const gui::Rect warmth = drawn_read.bounds("Warmth Intensity: {}%");
    click_at(window, {gui::slider_handle_x(warmth, 50), warmth.center().y});
    ASSERT_TRUE(wait_until(
        [&] {
            const auto now = program.settings_file();
            return now && now->find("\nwarmth_intensity=50\n") != std::string::npos;
        },
        20s))
        << program.settings_file().value_or("<no file>");

    // Every other line is as it was, in its place; the settings the file did not hold follow.
    const std::string saved = *program.settings_file();
    std::string expected_start;
    for (const std::string& line : file_lines) {
        expected_start += (line == "warmth_intensity=20" ? "warmth_intensity=50" : line) + "\n";
    }
    EXPECT_EQ(saved.substr(0, expected_start.size()), expected_start) << saved;

    // They stay so on the way out.
    click_at(window, drawn_read.bounds("❌ Quit App").center());
    ASSERT_EQ(program.wait_for_exit(10000), 0u) << program.describe();
    const auto at_exit = program.settings_file();
    ASSERT_TRUE(at_exit.has_value());
    EXPECT_EQ(at_exit->substr(0, expected_start.size()), expected_start) << *at_exit;
}

namespace {

// The schedule's lines for a night that began two hours ago on this machine's clock and ends
// in six, at 60 % darker (by day nothing), with a transition long over.
std::string night_now() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    const int now = local.wHour * 60 + local.wMinute;
    const auto at = [](int minute) {
        minute = (minute % 1440 + 1440) % 1440;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", minute / 60, minute % 60);
        return std::string(text);
    };
    return "schedule_enabled=true\nschedule_night_begins=" + at(now - 120) +
           "\nschedule_night_ends=" + at(now + 360) +
           "\nschedule_transition_minutes=1\nschedule_day_level=0\nschedule_night_level=60\n";
}

void end_abruptly(const ProgramUnderTest& program) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, program.id());
    if (!process) return;
    TerminateProcess(process, 1);
    CloseHandle(process);
}

// The line of a key in a settings file text, without its end; empty when there is none.
std::string line_of(const std::optional<std::string>& file, const std::string& key) {
    if (!file) return {};
    const std::size_t at = file->find("\n" + key + "=");
    if (at == std::string::npos) return {};
    return file->substr(at + 1, file->find('\n', at + 1) - at - 1);
}

}  // namespace

// A level set by hand while the schedule says night is saved with the settings, and is in
// force again when the program starts after the PC restarted; one set before the last
// transition has given way to the schedule, and leaves the file.
TEST(PersistenceEndToEnd, ALevelSetByHandAtNightHoldsAcrossARestart) {
    const std::string night = night_now();
    ProgramUnderTest program(night.c_str(), L"--hidden");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(60)); }, 20s))
        << program.describe();
    const ProgramUnderTest::ScriptRun set = program.run_script(L"--set 20");
    ASSERT_EQ(set.exit_code, 0u) << set.out << set.err;
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(20)); }, 20s))
        << program.describe();
    // Saved a moment later: when it was made, and the level.
    std::string held;
    ASSERT_TRUE(wait_until(
        [&] {
            held = line_of(program.settings_file(), "schedule_hand_change");
            return held.ends_with(";20;");
        },
        20s))
        << program.settings_file().value_or("<no file>");
    end_abruptly(program);
    ASSERT_TRUE(program.wait_for_exit(10000));

    // The file as if the sliders had been saved at the night's level: the change by hand
    // alone brings back the 20 %.
    const auto write = [&](const std::string& text) {
        std::FILE* file = _wfopen((program.folder() / "tenebryx_config.txt").c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    };
    write(night + "overlay_opacity=60\n" + held + "\n");
    ASSERT_TRUE(program.start_again(L"--hidden"));
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(20)); }, 20s))
        << program.describe();
    end_abruptly(program);
    ASSERT_TRUE(program.wait_for_exit(10000));

    // Made in an evening long past: the night's level, and the line emptied.
    write(night + "overlay_opacity=20\nschedule_hand_change=2020-01-01T23:00:00+00:00;20;\n");
    ASSERT_TRUE(program.start_again(L"--hidden"));
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(60)); }, 20s))
        << program.describe();
    EXPECT_TRUE(
        wait_until([&] { return holds(program.settings_file(), "schedule_hand_change="); }, 20s))
        << program.settings_file().value_or("<no file>");
}
