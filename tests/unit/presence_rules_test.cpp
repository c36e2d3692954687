#include <gtest/gtest.h>

#include <string>

#include "model/presence_rules.h"

namespace {

constexpr std::int64_t second = 1000;
constexpr std::int64_t minute = 60 * second;

// A desk driven by events on a fake clock, with the level the schedule asks for beneath.
struct Desk {
    PresenceRules rules;
    DeskState state;
    float base_level = 30.0f;
    std::string base_status = "Night until 07:12";

    void at(std::int64_t ms) { state.now_ms = ms; }
    void input() { state.last_input_ms = state.now_ms; }
    void front(std::string program, bool full_screen = false) {
        state.foreground_program = std::move(program);
        state.foreground_full_screen = full_screen;
    }
    [[nodiscard]] PresenceDecision decide() const {
        return decide_presence(rules, base_level, base_status, state);
    }
};

PresenceRules idle_after(int minutes, float dim_by) {
    PresenceRules rules;
    rules.idle = {true, minutes, dim_by};
    return rules;
}

}  // namespace

TEST(PresenceRules, AwayAfterTheIdleTimeAndBackAtTheFirstInput) {
    Desk desk;
    desk.rules = idle_after(5, 20.0f);
    desk.front("C:\\Windows\\explorer.exe");
    desk.at(1000 * second);
    desk.input();

    desk.at(1000 * second + 5 * minute - 1);
    PresenceDecision d = desk.decide();
    EXPECT_FALSE(d.away);
    EXPECT_EQ(d.level, 30.0f);
    EXPECT_EQ(d.status, "Night until 07:12");
    EXPECT_EQ(d.idle_check_in_ms, 1);

    desk.at(1000 * second + 5 * minute);
    d = desk.decide();
    EXPECT_TRUE(d.away);
    EXPECT_EQ(d.reason, PresenceReason::Away);
    EXPECT_EQ(d.level, 50.0f);
    EXPECT_EQ(d.status, "Dimmed while away");
    EXPECT_EQ(d.idle_check_in_ms, std::nullopt);  // the first input says when it ends

    desk.at(1000 * second + 9 * minute);
    desk.input();
    d = desk.decide();
    EXPECT_FALSE(d.away);
    EXPECT_EQ(d.level, 30.0f);
    EXPECT_EQ(d.idle_check_in_ms, 5 * minute);

    // Dimming further never goes past full darkness.
    desk.base_level = 90.0f;
    desk.at(desk.state.now_ms + 6 * minute);
    EXPECT_EQ(desk.decide().level, 100.0f);
}

TEST(PresenceRules, AHostFollowingTheIdleCheckTurnsAwayOnTime) {
    // The host asks only on its events and when the idle timer it was given fires; input
    // comes now and then. It must be away exactly when five minutes pass without input.
    Desk desk;
    desk.rules = idle_after(5, 20.0f);
    desk.front("editor.exe");
    const std::int64_t inputs[] = {0,           30 * second, 4 * minute, 4 * minute + 59 * second,
                                   20 * minute, 22 * minute};
    std::optional<std::int64_t> timer;
    std::int64_t away_since = -1;
    std::size_t next_input = 0;
    int asks = 0;
    for (std::int64_t t = 0; t <= 40 * minute; t += second) {
        desk.at(t);
        bool ask = false;
        if (next_input < std::size(inputs) && inputs[next_input] == t) {
            desk.input();
            ++next_input;
            ask = away_since >= 0;  // only the first input after being away is an event
            if (t == 0) ask = true;
        }
        if (timer && *timer <= t) ask = true;
        if (ask) {
            ++asks;
            // The system's idle time is what it is; the timer re-arms from it.
            const PresenceDecision d = desk.decide();
            timer = d.idle_check_in_ms ? std::optional<std::int64_t>(t + *d.idle_check_in_ms)
                                       : std::nullopt;
            if (d.away && away_since < 0) away_since = t;
            if (!d.away) away_since = -1;
        }
        const bool truly_away = t - desk.state.last_input_ms >= 5 * minute;
        ASSERT_EQ(away_since >= 0, truly_away) << t / second;
    }
    EXPECT_LT(asks, 12);  // a timer of minutes, not a poll
}

TEST(PresenceRules, NotAwayOverAFullScreenProgramOrAKeptOnDisplay) {
    Desk desk;
    desk.rules = idle_after(5, 20.0f);
    desk.at(0);
    desk.input();
    desk.at(30 * minute);

    desk.front("player.exe", true);
    EXPECT_FALSE(desk.decide().away);
    EXPECT_EQ(desk.decide().idle_check_in_ms, std::nullopt);  // its own event ends it

    desk.front("browser.exe", false);
    desk.state.display_kept_on = true;
    EXPECT_FALSE(desk.decide().away);
    EXPECT_EQ(desk.decide().status, "Night until 07:12");

    // Once the video stops keeping the display on, the desk has long been away.
    desk.state.display_kept_on = false;
    EXPECT_TRUE(desk.decide().away);

    desk.rules.idle.enabled = false;
    EXPECT_FALSE(desk.decide().away);
    EXPECT_EQ(desk.decide().idle_check_in_ms, std::nullopt);
}

TEST(PresenceRules, TheProgramInFrontPausesOrSetsItsLevelAndLeavingRestores) {
    Desk desk;
    desk.rules = idle_after(5, 20.0f);
    desk.rules.programs = {{"Game.EXE", ProgramAction::Pause, 0.0f},
                           {"photo.exe", ProgramAction::UseLevel, 15.0f}};
    desk.at(0);
    desk.input();

    struct Step {
        const char* program;
        bool full_screen;
        std::int64_t at;
        PresenceReason reason;
        bool paused;
        float level;
        const char* status;
    };
    const Step steps[] = {
        {"C:\\Windows\\explorer.exe", false, 1 * minute, PresenceReason::Base, false, 30.0f,
         "Night until 07:12"},
        {"D:\\Games\\game.exe", true, 2 * minute, PresenceReason::ProgramPause, true, 30.0f,
         "Paused for game.exe"},
        // Paused, the desk is never "away": a game may be watched without input.
        {"D:\\Games\\game.exe", true, 20 * minute, PresenceReason::ProgramPause, true, 30.0f,
         "Paused for game.exe"},
        {"C:\\Apps\\Photo.exe", false, 21 * minute, PresenceReason::Away, false, 35.0f,
         "Dimmed while away"},
        {"C:\\Windows\\explorer.exe", false, 22 * minute, PresenceReason::Away, false, 50.0f,
         "Dimmed while away"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at / minute);
        desk.front(step.program, step.full_screen);
        desk.at(step.at);
        const PresenceDecision d = desk.decide();
        EXPECT_EQ(d.reason, step.reason);
        EXPECT_EQ(d.paused, step.paused);
        EXPECT_EQ(d.status, step.status);
        if (d.paused) {
            EXPECT_EQ(d.idle_check_in_ms, std::nullopt);
        } else {
            EXPECT_EQ(d.level, step.level);
        }
    }

    // Input again in the editor with its own level; leaving it brings the base back.
    desk.front("C:\\Apps\\photo.exe");
    desk.input();
    PresenceDecision d = desk.decide();
    EXPECT_EQ(d.reason, PresenceReason::ProgramLevel);
    EXPECT_EQ(d.level, 15.0f);
    EXPECT_EQ(d.status, "Level 15 % for photo.exe");
    desk.front("C:\\Windows\\explorer.exe");
    d = desk.decide();
    EXPECT_EQ(d.reason, PresenceReason::Base);
    EXPECT_EQ(d.level, 30.0f);
    EXPECT_EQ(d.status, "Night until 07:12");
}

TEST(PresenceRules, PauseWhileAnyProgramRunsFullScreen) {
    Desk desk;
    desk.rules.pause_when_full_screen = true;
    desk.rules.programs = {{"game.exe", ProgramAction::UseLevel, 40.0f}};

    desk.front("C:\\Films\\player.exe", true);
    PresenceDecision d = desk.decide();
    EXPECT_EQ(d.reason, PresenceReason::FullScreen);
    EXPECT_TRUE(d.paused);
    EXPECT_EQ(d.status, "Paused for player.exe");

    // Back to a window: the dimming returns as it was.
    desk.front("C:\\Films\\player.exe", false);
    d = desk.decide();
    EXPECT_FALSE(d.paused);
    EXPECT_EQ(d.status, "Night until 07:12");

    // A rule for the program itself comes before the switch.
    desk.front("C:\\Games\\game.exe", true);
    d = desk.decide();
    EXPECT_FALSE(d.paused);
    EXPECT_EQ(d.level, 40.0f);

    // The switch off: full screen changes nothing.
    desk.rules.pause_when_full_screen = false;
    desk.front("C:\\Films\\player.exe", true);
    EXPECT_FALSE(desk.decide().paused);

    // A full-screen window whose program is not known is still paused for.
    desk.rules.pause_when_full_screen = true;
    desk.front("", true);
    EXPECT_EQ(desk.decide().status, "Paused for a full-screen program");
}

TEST(PresenceRules, ProgramsAreMatchedByTheExecutablesFileName) {
    struct Case {
        const char* rule;
        const char* program;
        bool matches;
    };
    const Case cases[] = {
        {"game.exe", "C:\\Games\\GAME.EXE", true},
        {" Game.exe\t", "game.exe", true},
        {"C:\\Old\\game.exe", "D:\\New\\game.exe",
         true},  // a path typed in the rule counts by its name
        {"game.exe", "C:/Games/game.exe", true},
        {"game", "game.exe", false},
        {"game.exe", "mygame.exe", false},
        {"game.exe", "game.exe.old", false},
        {"game.exe", "C:\\game.exe\\other.exe", false},
        {"", "", false},
        {"", "game.exe", false},
        {"game.exe", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rule_matches(c.rule, c.program), c.matches) << c.rule << " / " << c.program;
    EXPECT_EQ(executable_name("C:\\Program Files\\App\\app.exe"), "app.exe");
    EXPECT_EQ(executable_name("app.exe"), "app.exe");
}
