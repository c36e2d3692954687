// The command line with DDC/CI monitors: the list names the stand-in monitors behind the
// display with their own levels, and a step darker from a script is written to every monitor.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/program_under_test.h"
#include "support/standin_fixture.h"
#include "support/windows_probe.h"

namespace {

std::string describe(const ProgramUnderTest::ScriptRun& run) {
    return "exit " + (run.exit_code ? std::to_string(*run.exit_code) : std::string("none")) +
           ", out [" + run.out + "], err [" + run.err + "]";
}

}  // namespace

TEST(DdcCommandLineEndToEnd, TheListShowsTheMonitorsAndAStepIsWrittenToThem) {
    StandinMonitorsFile file("cli");
    file.set({mc_monitor("Alpha", 70, 55), mc_monitor("Beta", 70, 55)});
    ProgramUnderTest program(
        "dim_mode=ddc_ci\nddc_warning_acknowledged=true\nddc_brightness=70\nddc_contrast=55\n");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.wait_for_visible_main_window());

    // The list waits for the first look for monitors, then names both behind the one display
    // (the stand-ins hang on the primary display) with the level they report.
    auto list = program.run_script(L"--list --json");
    EXPECT_EQ(list.exit_code, 0u) << describe(list);
    EXPECT_EQ(list.out,
              R"({"same_level":true,"monitors":[{"number":1,"name":"Alpha + Beta","ddc":true,)"
              R"("level":70,"ddc_monitors":[{"name":"Alpha","brightness":70,"contrast":55,)"
              R"("left_out":false,"accepting":true},{"name":"Beta","brightness":70,)"
              R"("contrast":55,"left_out":false,"accepting":true}]}]})"
              "\n")
        << describe(list);
    auto plain = program.run_script(L"--list");
    EXPECT_EQ(plain.out, "1  Alpha + Beta  DDC/CI  70 %\n") << describe(plain);

    file.clear_events();
    auto darker = program.run_script(L"--darker");
    EXPECT_EQ(darker.exit_code, 0u) << describe(darker);
    EXPECT_TRUE(wait_until([&] {
        return file.monitor("Alpha").brightness == 65 && file.monitor("Beta").brightness == 65;
    })) << file.log();

    // A monitor named while every monitor shares one level: refused, nothing written.
    file.clear_events();
    auto named = program.run_script(L"--set 40 --monitor beta");
    EXPECT_EQ(named.exit_code, 1u) << describe(named);
    auto unknown = program.run_script(L"--set 40 --monitor Gamma");
    EXPECT_EQ(unknown.exit_code, 3u) << describe(unknown);
    EXPECT_TRUE(standin_writes(file, "Alpha").empty()) << file.log();
    EXPECT_TRUE(standin_writes(file, "Beta").empty()) << file.log();
}
