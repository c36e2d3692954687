#include <gtest/gtest.h>

#include <iterator>

#include "desktop/tray.h"
#include "desktop/tray_events.h"

namespace {

using K = TrayPointerKind;
using B = TrayButton;
using S = TrayButtonState;
using C = TrayCommandKind;

TrayPointerEvent pointer(K kind, B button = B::Left, S state = S::Up, int wheel = 0) {
    TrayPointerEvent event;
    event.kind = kind;
    event.button = button;
    event.state = state;
    event.wheel = wheel;
    return event;
}

TrayPointerEvent wheel(int delta) {
    return pointer(K::Wheel, B::Left, S::Up, delta);
}

// The commands a run of pointer events makes, in order.
std::vector<TrayCommand> commands(const std::vector<TrayPointerEvent>& events) {
    TrayReader reader;
    std::vector<TrayCommand> out;
    for (const auto& event : events) {
        if (auto command = reader.read(event)) out.push_back(*command);
    }
    return out;
}

}  // namespace

TEST(TrayEvents, MenuItemsReadAsTheirCommandsAndOthersAsNothing) {
    const TrayReader reader;
    const std::pair<TrayMenuItem, std::optional<TrayCommand>> cases[] = {
        {TrayMenuItem::ShowApp, TrayCommand{C::ShowWindow}},
        {TrayMenuItem::Exit, TrayCommand{C::Exit}},
        {TrayMenuItem::Pause, TrayCommand{C::TogglePause}},
        {quick_level_item(0), TrayCommand{C::QuickLevel, 0}},
        {quick_level_item(3), TrayCommand{C::QuickLevel, 3}},
        // The line that shows the dimming is never chosen; a command the menu does not hold
        // (one past the last quick level, or none at all) asks nothing.
        {TrayMenuItem::Level, std::nullopt},
        {quick_level_item(std::size(tray_quick_level_labels)), std::nullopt},
        {static_cast<TrayMenuItem>(0), std::nullopt},
    };
    for (const auto& [item, expected] : cases) {
        EXPECT_EQ(reader.read(TrayMenuEvent{item}), expected) << static_cast<int>(item);
    }
}

TEST(TrayEvents, ClicksReadAsTheUserMeantThem) {
    const TrayCommand toggle{C::TogglePanel};
    const TrayCommand show{C::ShowWindow};
    struct Case {
        const char* name;
        std::vector<TrayPointerEvent> events;
        std::vector<TrayCommand> expected;
    };
    const std::vector<Case> cases = {
        {"a single left click toggles the panel on release",
         {pointer(K::Click, B::Left, S::Down), pointer(K::Click, B::Left, S::Up)},
         {toggle}},
        // The system reports a double click as press, release, double click, release.
        {"a double click toggles, shows, and its last release is not another click",
         {pointer(K::Click, B::Left, S::Down), pointer(K::Click, B::Left, S::Up),
          pointer(K::DoubleClick), pointer(K::Click, B::Left, S::Up)},
         {toggle, show}},
        {"two clicks apart toggle twice", {pointer(K::Click), pointer(K::Click)}, {toggle, toggle}},
        {"a click after a double click toggles again",
         {pointer(K::Click), pointer(K::DoubleClick), pointer(K::Click), pointer(K::Click)},
         {toggle, show, toggle}},
        {"a right click's release opens the menu (the icon's own); nothing else asks anything",
         {pointer(K::Click, B::Right, S::Down), pointer(K::Click, B::Right, S::Up),
          pointer(K::DoubleClick, B::Right), pointer(K::Click, B::Middle),
          pointer(K::DoubleClick, B::Middle)},
         {TrayCommand{C::MenuOpening}}},
        {"moving over the icon asks nothing",
         {pointer(K::Enter), pointer(K::Move), pointer(K::Leave)},
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commands(c.events), c.expected) << c.name;
    }

    // The click carries where it happened, for the panel to open there.
    TrayPointerEvent click = pointer(K::Click);
    click.position = {1500, 1050};
    click.icon_rect = {1490, 1040, 1514, 1064};
    EXPECT_EQ(
        commands({click}),
        (std::vector<TrayCommand>{{C::TogglePanel, 0, {1500, 1050}, {1490, 1040, 1514, 1064}}}));
}

TEST(TrayEvents, TheWheelAddsUpToWholeNotches) {
    struct Case {
        const char* name;
        std::vector<TrayPointerEvent> events;
        std::vector<TrayCommand> expected;
    };
    const std::vector<Case> cases = {
        {"a notch away from the user", {wheel(120)}, {{C::Wheel, 1}}},
        {"two notches toward the user at once", {wheel(-240)}, {{C::Wheel, -2}}},
        {"a touchpad's small steps", {wheel(40), wheel(40), wheel(40), wheel(40)}, {{C::Wheel, 1}}},
        {"what is left over is kept", {wheel(180), wheel(60)}, {{C::Wheel, 1}, {C::Wheel, 1}}},
        {"back and forth cancel out", {wheel(60), wheel(-60), wheel(60)}, {}},
        {"leaving the icon forgets a part notch", {wheel(100), pointer(K::Leave), wheel(100)}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commands(c.events), c.expected) << c.name;
    }

    // A notch says where the pointer was, for the monitor under it.
    TrayPointerEvent turned = wheel(-120);
    turned.position = {2500, 1060};
    turned.icon_rect = {2490, 1050, 2514, 1074};
    EXPECT_EQ(commands({turned}),
              (std::vector<TrayCommand>{{C::Wheel, -1, {2500, 1060}, {2490, 1050, 2514, 1074}}}));
}

TEST(TrayEvents, OneReaderReadsTheMenuAndThePointerAsTheyCome) {
    TrayReader reader;
    const TrayEvent events[] = {TrayEvent{pointer(K::Click)},
                                TrayEvent{TrayMenuEvent{TrayMenuItem::Pause}},
                                TrayEvent{pointer(K::DoubleClick)}, TrayEvent{pointer(K::Click)}};
    std::vector<TrayCommand> seen;
    for (const TrayEvent& e : events) {
        if (auto command = reader.read(e)) seen.push_back(*command);
    }
    // The release that ends the double click is still known after the menu's choice between.
    EXPECT_EQ(seen,
              (std::vector<TrayCommand>{{C::TogglePanel}, {C::TogglePause}, {C::ShowWindow}}));
}
