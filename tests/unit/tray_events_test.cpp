#include <gtest/gtest.h>

#include <set>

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

TrayPointerEvent wheel(int delta) { return pointer(K::Wheel, B::Left, S::Up, delta); }

TrayMenuIds ids() { return {"7", "8", "9", {"10", "11", "12", "13"}}; }

// The commands a run of pointer events makes, in order.
std::vector<TrayCommand> commands(const std::vector<TrayPointerEvent>& events) {
    TrayReader reader(ids());
    std::vector<TrayCommand> out;
    for (const auto& event : events) {
        if (auto command = reader.read(event)) out.push_back(*command);
    }
    return out;
}

}  // namespace

TEST(TrayEvents, MenuItemsReadAsTheirCommandsAndUnknownIdsAsNothing) {
    const TrayReader reader(ids());
    const std::pair<const char*, std::optional<TrayCommand>> cases[] = {
        {"7", TrayCommand{C::ShowWindow}},      {"8", TrayCommand{C::Exit}},
        {"9", TrayCommand{C::TogglePause}},     {"10", TrayCommand{C::QuickLevel, 0}},
        {"13", TrayCommand{C::QuickLevel, 3}},  {"99", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(reader.read(TrayMenuEvent{id}), expected) << id;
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
        {"two clicks apart toggle twice",
         {pointer(K::Click), pointer(K::Click)},
         {toggle, toggle}},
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
    EXPECT_EQ(commands({click}),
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
}

TEST(TrayEvents, PollTakesTheMenuThenThePointerAndDrainsBoth) {
    EventQueue<TrayMenuEvent> menu;
    EventQueue<TrayPointerEvent> pointers;
    pointers.push(pointer(K::Click));
    menu.push({"9"});
    menu.push({"99"});
    TrayReader reader(ids());
    std::vector<TrayCommand> seen;
    poll_tray_events(menu, pointers, reader, [&](const TrayCommand& c) { seen.push_back(c); });
    EXPECT_EQ(seen, (std::vector<TrayCommand>{{C::TogglePause}, {C::TogglePanel}}));
    EXPECT_FALSE(menu.try_pop());
    EXPECT_FALSE(pointers.try_pop());
}

TEST(TrayEvents, MenuItemIdsAreUniqueCommandNumbers) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = next_menu_item_id();
        EXPECT_TRUE(seen.insert(id).second) << id;
        const unsigned long number = std::stoul(id);
        EXPECT_GE(number, 1u);
        EXPECT_LE(number, 65535u);
        EXPECT_EQ(std::to_string(number), id);
    }
}

TEST(TrayEvents, EveryPushWakesTheConsumer) {
    EventQueue<TrayMenuEvent> menu;
    int woken = 0;
    menu.push({"1"});  // before a consumer listens: nobody to wake
    menu.set_on_push([&] { ++woken; });
    menu.push({"2"});
    menu.push({"3"});
    EXPECT_EQ(woken, 2);
    EXPECT_EQ(menu.try_pop()->item_id, "1");
}
