// The command line for scripts: what the arguments ask, and what a command does to the
// window's state and answers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/command_channel.h"
#include "model/monitor_level.h"
#include "ui/app_state.h"

namespace {

using Args = std::vector<std::string>;

Command command(CommandKind kind, std::optional<int> value = std::nullopt) {
    Command c;
    c.kind = kind;
    c.value = value;
    return c;
}

}  // namespace

TEST(ScriptCommands, ArgumentsBecomeOneCommandOrAUsageError) {
    struct Case {
        Args args;
        std::optional<Command> expected;  // none with `error` empty: a plain start
        std::string error;                // a part of the usage error
        bool hidden = false;
    };
    Command set40 = command(CommandKind::Set, 40);
    Command set0 = command(CommandKind::Set, 0);
    Command set40_on2 = set40;
    set40_on2.monitor = "2";
    Command set40_all = set40;
    Command darker = command(CommandKind::Darker);
    Command darker10 = command(CommandKind::Darker, 10);
    Command brighter_dell = command(CommandKind::Brighter);
    brighter_dell.monitor = "DELL U2720Q";
    Command warmth30 = command(CommandKind::Warmth, 30);
    Command warmth_off = command(CommandKind::Warmth);
    Command ddc = command(CommandKind::Method);
    ddc.method = DimMode::DdcCi;
    Command overlay = command(CommandKind::Method);
    Command auto_on = command(CommandKind::Auto);
    auto_on.on = true;
    Command auto_off = command(CommandKind::Auto);
    Command list_json = command(CommandKind::List);
    list_json.json = true;
    Command get = command(CommandKind::Get);
    Command set_below_on2 = command(CommandKind::Set, -100);
    set_below_on2.monitor = "2";
    Command same_level_off = command(CommandKind::SameLevel);
    Command same_level_on = command(CommandKind::SameLevel);
    same_level_on.on = true;
    Command below_on = command(CommandKind::BelowMinimum);
    below_on.on = true;
    const Case cases[] = {
        {{}, std::nullopt, ""},
        {{"--hidden"}, std::nullopt, "", true},
        {{"--set", "40"}, set40, ""},
        {{"--set=40"}, set40, ""},
        {{"--set", "0"}, set0, ""},
        {{"--set", "100"}, command(CommandKind::Set, 100), ""},
        {{"--set", "40", "--monitor", "2"}, set40_on2, ""},
        {{"--monitor", "2", "--set", "40"}, set40_on2, ""},
        {{"--set", "40", "--monitor", "ALL"}, set40_all, ""},
        {{"--darker"}, darker, ""},
        {{"--darker", "10"}, darker10, ""},
        {{"--brighter", "--monitor", "DELL U2720Q"}, brighter_dell, ""},
        {{"--pause"}, command(CommandKind::Pause), ""},
        {{"--resume"}, command(CommandKind::Resume), ""},
        {{"--toggle-pause"}, command(CommandKind::TogglePause), ""},
        {{"--warmth", "30"}, warmth30, ""},
        {{"--warmth", "OFF"}, warmth_off, ""},
        {{"--method", "ddc"}, ddc, ""},
        {{"--method=Overlay"}, overlay, ""},
        {{"--auto", "on"}, auto_on, ""},
        {{"--auto", "off"}, auto_off, ""},
        {{"--list", "--json"}, list_json, ""},
        {{"--json", "--list"}, list_json, ""},
        {{"--get"}, get, ""},
        {{"--help"}, command(CommandKind::Help), ""},
        {{"--set", "40", "--hidden"}, set40, "", true},
        {{"--set", "-30"}, command(CommandKind::Set, -30), ""},
        {{"--set=-100", "--monitor", "2"}, set_below_on2, ""},
        {{"--same-level", "off"}, same_level_off, ""},
        {{"--same-level=ON"}, same_level_on, ""},
        {{"--below-minimum", "on"}, below_on, ""},
        {{"--same-level"}, std::nullopt, "needs a value"},
        {{"--below-minimum", "1"}, std::nullopt, "'on' or 'off'"},
        {{"--same-level", "off", "--monitor", "1"}, std::nullopt, "--monitor goes with"},
        // Usage errors: nothing is done.
        {{"--sett", "40"}, std::nullopt, "unknown argument '--sett'"},
        {{"/set"}, std::nullopt, "unknown argument '/set'"},
        {{"-s"}, std::nullopt, "options start with --"},
        {{"40"}, std::nullopt, "unknown argument '40'"},
        {{"--set"}, std::nullopt, "--set needs a value"},
        {{"--set", "--monitor", "1"}, std::nullopt, "--set needs a value"},
        {{"--set", "101"}, std::nullopt, "0 to 100"},
        {{"--set", "-101"}, std::nullopt, "0 to 100"},
        {{"--set", "4.5"}, std::nullopt, "0 to 100"},
        {{"--set", "40%"}, std::nullopt, "0 to 100"},
        {{"--set", ""}, std::nullopt, "0 to 100"},
        {{"--set", "99999999999999"}, std::nullopt, "0 to 100"},
        {{"--darker", "0"}, std::nullopt, "1 to 100"},
        {{"--darker", "x"}, std::nullopt, "1 to 100"},
        {{"--warmth"}, std::nullopt, "needs a value"},
        {{"--warmth", "on"}, std::nullopt, "'off'"},
        {{"--method", "gamma"}, std::nullopt, "'overlay' or 'ddc'"},
        {{"--auto", "yes"}, std::nullopt, "'on' or 'off'"},
        {{"--set", "40", "--darker"}, std::nullopt, "one action at a time"},
        {{"--list", "--list"}, std::nullopt, "one action at a time"},
        {{"--pause", "--monitor", "1"}, std::nullopt, "--monitor goes with"},
        {{"--set", "4", "--monitor"}, std::nullopt, "--monitor needs a monitor"},
        {{"--set", "4", "--monitor", "1", "--monitor", "2"}, std::nullopt, "twice"},
        {{"--set", "40", "--json"}, std::nullopt, "--json goes with"},
        {{"--json"}, std::nullopt, "needs an action"},
        {{"--pause=now"}, std::nullopt, "takes no value"},
        {{"--hidden", "--hidden"}, std::nullopt, "twice"},
        {{"--set", "40", "extra"}, std::nullopt, "unknown argument 'extra'"},
        {{"--set", "\x01\xff"},
         std::nullopt,
         "'?"
         "?'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        const auto parsed = parse_arguments(c.args);
        if (c.error.empty()) {
            ASSERT_TRUE(parsed.ok()) << shown << ": " << parsed.error();
            EXPECT_EQ(parsed.value().command, c.expected) << shown;
            EXPECT_EQ(parsed.value().hidden, c.hidden) << shown;
        } else {
            ASSERT_FALSE(parsed.ok()) << shown;
            EXPECT_NE(parsed.error().find(c.error), std::string::npos)
                << shown << ": " << parsed.error();
        }
    }
}

namespace {

AppState ready_state() {
    AppState state;
    state.ddc_available = true;
    state.settings.ddc_warning_acknowledged = true;
    state.settings.overlay_opacity = 30;
    state.settings.ddc_brightness = 70;
    return state;
}

// Applies a command as the running copy does: its arguments arrive, its answer comes back.
CommandAnswer run(AppState& state, Args args, Effects* effects = nullptr,
                  std::vector<SystemDisplay> displays = {}) {
    std::optional<CommandAnswer> answer;
    Effects e =
        update(state, msg::CommandReceived{std::move(args), std::move(displays),
                                           [&answer](const CommandAnswer& a) { answer = a; }});
    for (auto& [reply, a] : e.replies) reply(a);
    if (effects) *effects = e;
    return answer.value_or(CommandAnswer{-1, "", "no answer"});
}

}  // namespace

TEST(ScriptCommands, ACommandChangesTheStateAsTheSameActionInTheWindowWould) {
    struct Case {
        const char* what;
        std::function<void(AppState&)> given;
        Args args;
        std::function<void(Settings&)> expected;  // the settings after, from the settings before
        bool paused_after = false;
    };
    const Case cases[] = {
        {"the overlay by hand, leaving Auto and the pause",
         [](AppState& s) {
             s.settings.auto_overlay = true;
             s.paused = true;
         },
         {"--set", "40"},
         [](Settings& s) {
             s.auto_overlay = false;
             s.overlay_opacity = 40;
         }},
        {"a step leaves the pause",
         [](AppState& s) {
             s.settings.overlay_opacity = 40;
             s.paused = true;
         },
         {"--darker"},
         [](Settings& s) { s.overlay_opacity = 45; }},
        {"the monitors' brightness in DDC/CI",
         [](AppState& s) { s.settings.dim_mode = DimMode::DdcCi; },
         {"--set", "40", "--monitor", "all"},
         [](Settings& s) { s.ddc_brightness = 40; }},
        {"one step as a shortcut: to the next multiple of 5",
         [](AppState& s) { s.settings.overlay_opacity = 33; },
         {"--darker"},
         [](Settings& s) { s.overlay_opacity = 35; }},
        {"an exact step",
         [](AppState& s) { s.settings.overlay_opacity = 33; },
         {"--darker", "3"},
         [](Settings& s) { s.overlay_opacity = 36; }},
        {"brighter in DDC/CI is more brightness, up to 100",
         [](AppState& s) { s.settings.dim_mode = DimMode::DdcCi; },
         {"--brighter", "50"},
         [](Settings& s) { s.ddc_brightness = 100; }},
        {"both Auto levels move together",
         [](AppState& s) { s.settings.auto_overlay = true; },
         {"--darker", "10"},
         [](Settings& s) {
             s.overlay_dark_level += 10;
             s.overlay_bright_level += 10;
         }},
        {"pause", [](AppState&) {}, {"--pause"}, [](Settings&) {}, true},
        {"pause while paused stays paused",
         [](AppState& s) { s.paused = true; },
         {"--pause"},
         [](Settings&) {},
         true},
        {"resume while running changes nothing", [](AppState&) {}, {"--resume"}, [](Settings&) {}},
        {"resume", [](AppState& s) { s.paused = true; }, {"--resume"}, [](Settings&) {}},
        {"toggle", [](AppState&) {}, {"--toggle-pause"}, [](Settings&) {}, true},
        {"toggle back", [](AppState& s) { s.paused = true; }, {"--toggle-pause"}, [](Settings&) {}},
        {"warmth on at a level",
         [](AppState&) {},
         {"--warmth", "30"},
         [](Settings& s) {
             s.blue_light_enabled = true;
             s.warmth_intensity = 30;
         }},
        {"warmth off keeps its level",
         [](AppState& s) {
             s.settings.blue_light_enabled = true;
             s.settings.warmth_intensity = 20;
         },
         {"--warmth", "off"},
         [](Settings& s) { s.blue_light_enabled = false; }},
        {"method",
         [](AppState&) {},
         {"--method", "ddc"},
         [](Settings& s) { s.dim_mode = DimMode::DdcCi; }},
        {"Auto in the method in use",
         [](AppState& s) { s.settings.dim_mode = DimMode::DdcCi; },
         {"--auto", "on"},
         [](Settings& s) { s.auto_ddc = true; }},
    };
    for (const Case& c : cases) {
        AppState state = ready_state();
        c.given(state);
        const Settings before = state.settings;
        const bool paused_before = state.paused;
        Settings expected = state.settings;
        c.expected(expected);
        Effects effects;
        const CommandAnswer answer = run(state, c.args, &effects);
        EXPECT_EQ(answer, CommandAnswer{}) << c.what;
        EXPECT_EQ(state.settings, expected) << c.what;
        EXPECT_EQ(state.paused, c.paused_after) << c.what;
        // What changed goes to the engine, as a change in the window does.
        EXPECT_EQ(effects.send, !(expected == before) || c.paused_after != paused_before) << c.what;
        EXPECT_EQ(effects.show_level, effects.send && c.args[0] != "--warmth" &&
                                          c.args[0] != "--method" && c.args[0] != "--auto")
            << c.what;
        if (effects.send) {
            EXPECT_EQ(static_cast<const Settings&>(effects.snapshot), state.settings) << c.what;
            EXPECT_EQ(effects.snapshot.paused, state.paused) << c.what;
        }
    }
}

TEST(ScriptCommands, WhatCannotBeDoneChangesNothingAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(AppState&)> given;
        Args args;
        int exit_code;
        std::string says;
    };
    const Case cases[] = {
        {"a usage error", [](AppState&) {}, {"--set", "400"}, exit_usage, "0 to 100"},
        {"no action", [](AppState&) {}, {"--hidden"}, exit_usage, "no action"},
        {"no such monitor",
         [](AppState&) {},
         {"--set", "40", "--monitor", "3"},
         exit_no_such_monitor,
         "no monitor '3'"},
        {"no such monitor by name",
         [](AppState&) {},
         {"--darker", "--monitor", "Gamma"},
         exit_no_such_monitor,
         "no monitor 'Gamma'"},
        {"one monitor while every monitor shares one level",
         [](AppState&) {},
         {"--set", "40", "--monitor", "2"},
         exit_failed,
         "every monitor shares one level"},
        {"the same by name",
         [](AppState&) {},
         {"--brighter", "--monitor", "alpha"},
         exit_failed,
         "shares one level"},
        {"DDC/CI not acknowledged",
         [](AppState& s) {
             s.settings.dim_mode = DimMode::DdcCi;
             s.settings.ddc_warning_acknowledged = false;
         },
         {"--set", "40"},
         exit_failed,
         "not acknowledged"},
        {"no DDC/CI monitor",
         [](AppState& s) {
             s.settings.dim_mode = DimMode::DdcCi;
             s.ddc_available = false;
         },
         {"--darker"},
         exit_failed,
         "no DDC/CI monitor"},
        {"Auto of DDC/CI not acknowledged",
         [](AppState& s) {
             s.settings.dim_mode = DimMode::DdcCi;
             s.settings.ddc_warning_acknowledged = false;
         },
         {"--auto", "on"},
         exit_failed,
         "not acknowledged"},
    };
    for (const Case& c : cases) {
        AppState state = ready_state();
        c.given(state);
        const Settings before = state.settings;
        Effects effects;
        std::vector<SystemDisplay> displays(2);
        displays[0].device_name = R"(\\.\DISPLAY1)";
        displays[1].device_name = R"(\\.\DISPLAY2)";
        MonitorReport alpha;
        alpha.name = "Alpha";
        alpha.device_path = R"(\\.\DISPLAY1\Monitor0)";
        state.ddc_monitors = {alpha};
        const CommandAnswer answer = run(state, c.args, &effects, displays);
        EXPECT_EQ(answer.exit_code, c.exit_code) << c.what;
        EXPECT_NE(answer.err.find(c.says), std::string::npos) << c.what << ": " << answer.err;
        EXPECT_EQ(answer.out, "") << c.what;
        EXPECT_EQ(state.settings, before) << c.what;
        EXPECT_FALSE(effects.send) << c.what;
        EXPECT_FALSE(effects.show_level) << c.what;
    }
}

TEST(ScriptCommands, AMonitorThatRefusesIsToldButKeepsTheLevel) {
    AppState state = ready_state();
    state.settings.dim_mode = DimMode::DdcCi;
    MonitorReport alpha;
    alpha.name = "Alpha";
    alpha.accepting = false;
    state.ddc_monitors = {alpha};
    std::vector<SystemDisplay> displays(1);
    const CommandAnswer answer = run(state, {"--set", "20"}, nullptr, displays);
    EXPECT_EQ(answer.exit_code, exit_failed);
    EXPECT_NE(answer.err.find("not accepting changes: Alpha"), std::string::npos) << answer.err;
    EXPECT_EQ(state.settings.ddc_brightness, 20.0f);
}

TEST(ScriptCommands, CommandsWaitForTheFirstLookForMonitorsAndAreAnsweredInOrder) {
    AppState state = ready_state();
    state.ddc_available.reset();
    std::vector<std::string> answers;
    auto send = [&](Args args) {
        const Effects e = update(
            state,
            msg::CommandReceived{args, {SystemDisplay{}}, [&answers, args](const CommandAnswer& a) {
                                     answers.push_back(args[0] + "=" + std::to_string(a.exit_code));
                                 }});
        EXPECT_TRUE(e.replies.empty());
        EXPECT_FALSE(e.send);
    };
    send({"--set", "60"});
    send({"--list"});
    EXPECT_EQ(state.settings.overlay_opacity, 30.0f);
    MonitorReport alpha;
    alpha.name = "Alpha";
    (void)update(state, msg::DdcMonitorsChanged{{alpha}});
    Effects e = update(state, msg::DdcAvailabilityChanged{true, std::nullopt});
    EXPECT_EQ(state.settings.overlay_opacity, 60.0f);
    EXPECT_TRUE(e.send);
    EXPECT_TRUE(e.show_level);
    EXPECT_EQ(static_cast<const Settings&>(e.snapshot), state.settings);
    ASSERT_EQ(e.replies.size(), 2u);
    EXPECT_EQ(e.replies[1].second.out, "1  Alpha  DDC/CI  60 %\n");
    for (auto& [reply, a] : e.replies) reply(a);
    EXPECT_EQ(answers, (std::vector<std::string>{"--set=0", "--list=0"}));
    EXPECT_TRUE(state.waiting_commands.empty());
}

TEST(ScriptCommands, ListAndGetInTextAndJson) {
    Settings s;
    s.overlay_opacity = 40;
    s.blue_light_enabled = true;
    s.warmth_intensity = 25;
    MonitorReport alpha;
    alpha.name = "Al\"pha";
    alpha.brightness = 70;
    alpha.contrast = 55;
    const std::vector<DisplayInfo> displays = {{1, "Al\"pha", {alpha}, {}, {}, false},
                                               {2, "Display 2", {}, {}, {}, false}};
    EXPECT_EQ(list_text(s, displays, false),
              "1  Al\"pha  DDC/CI  40 %\n"
              "2  Display 2  no DDC/CI  40 %\n");
    EXPECT_EQ(
        list_text(s, displays, true),
        R"({"same_level":true,"monitors":[{"number":1,"name":"Al\"pha","ddc":true,"level":40,)"
        R"("ddc_monitors":[{"name":"Al\"pha","brightness":70,"contrast":55,"left_out":false,)"
        R"("accepting":true}]},{"number":2,"name":"Display 2","ddc":false,"level":40,)"
        R"("ddc_monitors":[]}]})"
        "\n");
    EXPECT_EQ(get_text(s, false, displays, true),
              R"({"method":"overlay","auto":false,"level":40,"dark_level":0,"bright_level":40,)"
              R"("warmth":25,"paused":false,"same_level":true,"below_minimum":false,)"
              R"("monitors":[{"number":1,"level":40},)"
              R"({"number":2,"level":40}]})"
              "\n");
    // In DDC/CI a display shows its monitor's own brightness; one without DDC/CI has none.
    s.dim_mode = DimMode::DdcCi;
    s.ddc_brightness = 60;
    s.blue_light_enabled = false;
    EXPECT_EQ(list_text(s, displays, false),
              "1  Al\"pha  DDC/CI  70 %\n"
              "2  Display 2  no DDC/CI  -\n");
    EXPECT_EQ(get_text(s, false, displays, false),
              "method: ddc\nauto: off\nlevel: 60 %\nmonitor 1: 70 %\nmonitor 2: -\nwarmth: "
              "off\npaused: no\nsame level: on\nbelow minimum: off\n");
    // The automatic overlay moves: the list shows no level, --get both of Auto's.
    s.dim_mode = DimMode::Overlay;
    s.auto_overlay = true;
    EXPECT_EQ(get_text(s, true, {}, false),
              "method: overlay\nauto: on\ndark scene level: 0 %\nbright scene level: 40 %\nwarmth: "
              "off\npaused: yes\nsame level: on\nbelow minimum: off\n");
    EXPECT_EQ(list_text(s, {}, false), "No monitor found.\n");
    // Control characters never break the JSON's one line.
    alpha.name = "a\nb";
    EXPECT_EQ(list_text(s, {{1, "a\nb", {}, {}, {}, false}}, true).find('\n'),
              list_text(s, {{1, "a\nb", {}, {}, {}, false}}, true).size() - 1);
    EXPECT_NE(list_text(s, {{1, "a\nb\x1F\x01", {}, {}, {}, false}}, true)
                  .find(R"("name":"a\u000ab\u001f\u0001")"),
              std::string::npos);
}

TEST(ScriptCommands, RequestsAndAnswersAreReadBackOnlyWhenWellFormed) {
    const Args args = {"--set", "40", "", "Zo\u00eb"};
    EXPECT_EQ(decode_request(encode_request(args)), args);
    EXPECT_EQ(decode_request(encode_request({})), Args{});
    struct Bad {
        const char* what;
        std::string bytes;
    };
    const Bad bad_requests[] = {
        {"no start", std::string("--set\0", 6)},
        {"another version", std::string("TNBX2\n--set\0", 12)},
        {"an argument not ended", "TNBX1\n--set"},
        {"not UTF-8", std::string("TNBX1\n\xc3\0", 8)},
        {"too large", encode_request({std::string(command_request_limit, 'x')})},
        {"too many", encode_request(Args(65, "a"))},
    };
    for (const Bad& b : bad_requests) EXPECT_FALSE(decode_request(b.bytes)) << b.what;

    const CommandAnswer answer{3, "out\n", "err\u00e9\n"};
    EXPECT_EQ(decode_answer(encode_answer(answer)), answer);
    EXPECT_EQ(decode_answer(encode_answer({})), CommandAnswer{});
    const Bad bad_answers[] = {
        {"no start", "0 0\n"},
        {"out longer than there is", "TNBX1 0 10\nabc"},
        {"no length", "TNBX1 0\nabc"},
        {"an exit code out of range", "TNBX1 256 0\n"},
        {"a negative exit code", "TNBX1 -1 0\n"},
        {"not UTF-8", "TNBX1 0 1\n\xff"},
    };
    for (const Bad& b : bad_answers) EXPECT_FALSE(decode_answer(b.bytes)) << b.what;
}

TEST(ScriptCommands, TheReadmeShowsTheUsageHelpPrints) {
    std::ifstream file(TENEBRYX_README, std::ios::binary);
    ASSERT_TRUE(file) << TENEBRYX_README;
    const std::string readme((std::istreambuf_iterator<char>(file)), {});
    std::string block;
    std::istringstream usage(usage_text());
    for (std::string line; std::getline(usage, line);)
        block += line.empty() ? "\n" : "    " + line + "\n";
    EXPECT_NE(readme.find("## Command line\n\n`tenebryx.exe --help` prints:\n\n" + block),
              std::string::npos)
        << "the README should show, indented by four spaces:\n"
        << block;
}

TEST(ScriptCommands, OneMonitorByItsOwnLevelWhileEachHasItsOwn) {
    // Two displays: "Alpha" (DDC/CI) first, then one without DDC/CI.
    std::vector<SystemDisplay> displays(2);
    displays[0].device_name = R"(\\.\DISPLAY1)";
    displays[1].device_name = R"(\\.\DISPLAY2)";
    displays[0].primary = true;
    MonitorReport alpha;
    alpha.name = "Alpha";
    alpha.key = "edid:ALP";
    alpha.device_path = R"(\\.\DISPLAY1\Monitor0)";
    // The identity the list gives the display without DDC/CI (where it gives one).
    std::string second = list_displays(displays, {alpha})[1].key;
    if (second.empty()) second = "display:two";
    auto per_monitor = [&] {
        AppState state = ready_state();
        state.settings.same_level = false;
        state.ddc_monitors = {alpha};
        // The engine's report: each display with its identity.
        state.displays = list_displays(displays, state.ddc_monitors);
        state.displays[0].key = "edid:ALP";
        state.displays[1].key = second;
        return state;
    };
    auto own = [](const AppState& s, const std::string& key) {
        const MonitorLevel l = monitor_level(s.settings, key);
        return s.settings.dim_mode == DimMode::DdcCi ? l.ddc_brightness : l.overlay_opacity;
    };

    struct Case {
        const char* what;
        std::function<void(AppState&)> given;
        Args args;
        float alpha_level;                 // Alpha's own level after, in the method in use
        float second_level;                // the other display's
        std::optional<std::string> shown;  // the monitor the level window names
    };
    const Case cases[] = {
        {"--set on monitor 2 alone", {}, {"--set", "65", "--monitor", "2"}, 30, 65, second},
        {"by name, any case", {}, {"--set", "10", "--monitor", "ALPHA"}, 10, 30, "edid:ALP"},
        {"leaves Auto and the pause",
         [](AppState& s) {
             s.settings.auto_overlay = true;
             s.paused = true;
         },
         {"--set", "50", "--monitor", "1"},
         50,
         30,
         "edid:ALP"},
        {"a step of one monitor from its own level",
         [&](AppState& s) {
             set_monitor_level(s.settings, {second, 42, 70, 50});
         },
         {"--darker", "--monitor", "2"},
         30,
         45,
         second},
        {"--monitor all sets every monitor", {}, {"--set", "20"}, 20, 20, std::nullopt},
        {"--monitor all steps each from its own",
         [&](AppState& s) {
             set_monitor_level(s.settings, {second, 42, 70, 50});
         },
         {"--darker", "3"},
         33,
         45,
         std::nullopt},
        {"DDC/CI below the minimum: the monitor stops on its minimum",
         [](AppState& s) {
             s.settings.dim_mode = DimMode::DdcCi;
             s.settings.below_minimum = true;
             set_monitor_level(s.settings, {"edid:ALP", 0, 3, 50});
         },
         {"--darker", "5", "--monitor", "Alpha"},
         0,
         70,
         "edid:ALP"},
        {"and a level below it, on a display the overlay alone dims",
         [](AppState& s) {
             s.settings.dim_mode = DimMode::DdcCi;
             s.settings.below_minimum = true;
         },
         {"--set", "-30", "--monitor", "2"},
         70,
         -30,
         second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState state = per_monitor();
        if (c.given) c.given(state);
        Effects effects;
        const CommandAnswer answer = run(state, c.args, &effects, displays);
        EXPECT_EQ(answer, CommandAnswer{});
        EXPECT_EQ(own(state, "edid:ALP"), c.alpha_level);
        EXPECT_EQ(own(state, second), c.second_level);
        EXPECT_FALSE(state.paused);
        EXPECT_FALSE(effects.snapshot.paused);
        EXPECT_FALSE(state.settings.auto_overlay);
        ASSERT_TRUE(effects.send);
        EXPECT_EQ(static_cast<const Settings&>(effects.snapshot), state.settings);
        EXPECT_TRUE(effects.show_level);
        EXPECT_EQ(effects.level_monitor, c.shown);
    }

    struct Refused {
        const char* what;
        std::function<void(AppState&)> given;
        Args args;
        int exit_code;
        std::string says;
    };
    const Refused refused[] = {
        {"a step of one monitor in Auto",
         [](AppState& s) { s.settings.auto_overlay = true; },
         {"--darker", "--monitor", "2"},
         exit_failed,
         "one pair of levels"},
        {"DDC/CI on a display without it",
         [](AppState& s) { s.settings.dim_mode = DimMode::DdcCi; },
         {"--set", "40", "--monitor", "2"},
         exit_failed,
         "does not answer DDC/CI"},
        {"below 0 without the switch",
         [](AppState& s) { s.settings.dim_mode = DimMode::DdcCi; },
         {"--set", "-30", "--monitor", "1"},
         exit_usage,
         "--below-minimum on"},
        {"below 0 with the overlay", {}, {"--set", "-1"}, exit_usage, "below 0 only in DDC/CI"},
        {"no such monitor",
         {},
         {"--set", "40", "--monitor", "3"},
         exit_no_such_monitor,
         "no monitor '3'"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        AppState state = per_monitor();
        if (r.given) r.given(state);
        const Settings before = state.settings;
        Effects effects;
        const CommandAnswer answer = run(state, r.args, &effects, displays);
        EXPECT_EQ(answer.exit_code, r.exit_code);
        EXPECT_NE(answer.err.find(r.says), std::string::npos) << answer.err;
        EXPECT_EQ(state.settings, before);
        EXPECT_FALSE(effects.send);
    }
}

TEST(ScriptCommands, TheSwitchesOfLevelsPerMonitor) {
    AppState state = ready_state();
    state.settings.dim_mode = DimMode::DdcCi;
    EXPECT_EQ(run(state, {"--same-level", "off"}), CommandAnswer{});
    EXPECT_FALSE(state.settings.same_level);
    EXPECT_EQ(run(state, {"--below-minimum", "on"}), CommandAnswer{});
    EXPECT_TRUE(state.settings.below_minimum);
    // Below the minimum the shared level goes on past 0, and --get shows it as it is.
    EXPECT_EQ(run(state, {"--same-level", "on"}), CommandAnswer{});
    EXPECT_EQ(run(state, {"--set", "-30"}), CommandAnswer{});
    EXPECT_EQ(state.settings.ddc_brightness, -30.0f);
    const CommandAnswer got = run(state, {"--get", "--json"});
    EXPECT_NE(got.out.find(R"("level":-30,)"), std::string::npos) << got.out;
    EXPECT_NE(got.out.find(R"("below_minimum":true)"), std::string::npos) << got.out;
    // Off again: the level comes back up onto the monitor's minimum.
    EXPECT_EQ(run(state, {"--below-minimum", "off"}), CommandAnswer{});
    EXPECT_EQ(state.settings.ddc_brightness, 0.0f);
}

TEST(ScriptCommands, ListShowsEachMonitorsOwnLevel) {
    Settings s;
    s.same_level = false;
    s.overlay_opacity = 40;
    set_monitor_level(s, {"b", 70, 50, 50});
    const std::vector<DisplayInfo> displays = {{1, "A", {}, "a", {}, true},
                                               {2, "B", {}, "b", {}, false}};
    EXPECT_EQ(list_text(s, displays, false), "1  A  no DDC/CI  40 %\n2  B  no DDC/CI  70 %\n");
    EXPECT_EQ(list_text(s, displays, true).substr(0, 20), R"({"same_level":false,)");
    // DDC/CI below the minimum: a display the overlay alone dims has a level too.
    s.dim_mode = DimMode::DdcCi;
    s.below_minimum = true;
    set_monitor_level(s, {"b", 70, -20, 50});
    EXPECT_EQ(list_text(s, displays, false), "1  A  no DDC/CI  50 %\n2  B  no DDC/CI  -20 %\n");
}
