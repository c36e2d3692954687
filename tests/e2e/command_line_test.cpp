// The command line for scripts, as a script uses it: from cmd, output redirected to files,
// the exit code read back. A command changes the running copy as the window would, a bad one
// changes nothing, and with no copy running one is started hidden and the command applied.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "app/single_instance.h"
#include "engine/overlay.h"
#include "support/program_under_test.h"
#include "support/windows_probe.h"

namespace {

std::string describe(const ProgramUnderTest::ScriptRun& run) {
    return "exit " + (run.exit_code ? std::to_string(*run.exit_code) : std::string("none")) +
           ", out [" + run.out + "], err [" + run.err + "]";
}

AppState overlay_at(float opacity) {
    AppState s;
    s.settings.overlay_opacity = opacity;
    return s;
}

bool file_holds(const ProgramUnderTest& program, const std::string& line) {
    const auto text = program.settings_file();
    return text && text->find(line + "\n") != std::string::npos;
}

}  // namespace

TEST(CommandLineEndToEnd, AScriptDimsTheRunningCopyAndABadArgumentChangesNothing) {
    ProgramUnderTest program("overlay_opacity=10\n");
    ASSERT_TRUE(program.started());
    const HWND window = program.wait_for_visible_main_window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(10)); }))
        << program.describe();

    // The level window shows the change for a moment: watched for while the script runs.
    ProgramUnderTest::ScriptRun set;
    std::thread script([&] { set = program.run_script(L"--set 40"); });
    const bool level_shown = wait_until(
        [&] {
            for (HWND level : program.windows(L"TenebryxLevel", nullptr)) {
                if (IsWindowVisible(level)) return true;
            }
            return false;
        },
        std::chrono::seconds(60));
    script.join();
    EXPECT_TRUE(level_shown) << program.describe();
    EXPECT_EQ(set.exit_code, 0u) << describe(set);
    EXPECT_EQ(set.out + set.err, "") << describe(set);
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(40)); }))
        << program.describe();
    EXPECT_TRUE(wait_until([&] { return file_holds(program, "overlay_opacity=40"); }))
        << program.settings_file().value_or("(no file)");
    // The main window shows it, as after a shortcut.
    EXPECT_TRUE(wait_until(
        [&] { return DrawnWindow(overlay_at(40)).window_shows(window, "Opacity: 40%"); }));

    auto get = program.run_script(L"--get --json");
    EXPECT_EQ(get.exit_code, 0u) << describe(get);
    EXPECT_EQ(get.out.rfind(R"({"method":"overlay","auto":false,"level":40,)", 0), 0u)
        << describe(get);
    EXPECT_EQ(get.out.back(), '\n');

    // Through a pipe, as to a file.
    auto piped = program.run_script(L"--get | more");
    EXPECT_NE(piped.out.find("method: overlay\n"), std::string::npos) << describe(piped);

    // Usage errors: exit 2, a reason, and nothing changed.
    for (const wchar_t* bad : {L"--set 400", L"--sett 40", L"--set", L"--darker --json"}) {
        auto run = program.run_script(bad);
        EXPECT_EQ(run.exit_code, 2u) << describe(run);
        EXPECT_NE(run.err.find("tenebryx: "), std::string::npos) << describe(run);
        EXPECT_EQ(run.out, "") << describe(run);
    }
    // Every monitor shares one level: one monitor named is refused, an unknown one is not there.
    auto one = program.run_script(L"--set 20 --monitor 1");
    EXPECT_EQ(one.exit_code, 1u) << describe(one);
    EXPECT_NE(one.err.find("every monitor shares one level"), std::string::npos) << describe(one);
    auto unknown = program.run_script(L"--set 20 --monitor 5");
    EXPECT_EQ(unknown.exit_code, 3u) << describe(unknown);

    auto after = program.run_script(L"--get");
    EXPECT_NE(after.out.find("level: 40 %\n"), std::string::npos) << describe(after);
    EXPECT_TRUE(program.dims_with(opacity_to_alpha(40))) << program.describe();
    EXPECT_TRUE(file_holds(program, "overlay_opacity=40"));

    // A step darker, as the shortcut makes it.
    auto darker = program.run_script(L"--darker");
    EXPECT_EQ(darker.exit_code, 0u) << describe(darker);
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(45)); }))
        << program.describe();
}

TEST(CommandLineEndToEnd, WithNoCopyRunningACommandStartsOneHiddenAndApplies) {
    ProgramUnderTest program("overlay_opacity=0\n", nullptr);
    auto set = program.run_script(L"--set 30");
    EXPECT_EQ(set.exit_code, 0u) << describe(set);
    ASSERT_TRUE(program.follow_running_copy());
    EXPECT_TRUE(wait_until([&] { return program.dims_with(opacity_to_alpha(30)); }))
        << program.describe();
    // It runs hidden, as at log-on: the window exists but is not shown.
    const HWND window = program.main_window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(IsWindowVisible(window));
    // The next command goes to it.
    auto list = program.run_script(L"--list");
    EXPECT_EQ(list.exit_code, 0u) << describe(list);
    EXPECT_EQ(list.out.rfind("1  ", 0), 0u) << describe(list);
    EXPECT_NE(list.out.find("  no DDC/CI  30 %\n"), std::string::npos) << describe(list);
}

TEST(CommandLineEndToEnd, HelpNeedsNoRunningCopy) {
    ProgramUnderTest program(nullptr, nullptr);
    auto help = program.run_script(L"--help");
    EXPECT_EQ(help.exit_code, 0u) << describe(help);
    EXPECT_EQ(help.out.rfind("Usage: tenebryx.exe", 0), 0u) << describe(help);
    EXPECT_NE(help.out.find("Exit codes:"), std::string::npos);
    EXPECT_FALSE(first_copy_runs());
}
