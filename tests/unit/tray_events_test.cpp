#include <gtest/gtest.h>

#include <set>

#include "desktop/tray_events.h"

namespace {

struct Recorder {
    std::vector<std::string> calls;
    TrayActions actions{[this] { calls.push_back("restore"); },
                        [this] { calls.push_back("exit"); }};
};

TrayPointerEvent pointer(TrayPointerKind kind, TrayButton button = TrayButton::Left,
                         TrayButtonState state = TrayButtonState::Up) {
    TrayPointerEvent event;
    event.kind = kind;
    event.button = button;
    event.state = state;
    return event;
}

struct Queues {
    EventQueue<TrayMenuEvent> menu;
    EventQueue<TrayPointerEvent> pointer;
    Recorder recorder;
    void poll() { poll_tray_events(menu, pointer, "7", "8", recorder.actions); }
};

}  // namespace

TEST(TrayEvents, ShowRestoresUnknownIdsAreIgnoredAndBothQueuesAreDrained) {
    Queues q;
    q.menu.push({"7"});
    q.menu.push({"99"});
    q.menu.push({""});
    q.menu.push({"7"});
    q.poll();
    EXPECT_EQ(q.recorder.calls, (std::vector<std::string>{"restore", "restore"}));
    EXPECT_FALSE(q.menu.try_pop());
}

TEST(TrayEvents, OnlyALeftDoubleClickRestores) {
    using K = TrayPointerKind;
    using B = TrayButton;
    struct Case {
        TrayPointerEvent event;
        bool restores;
    };
    const Case cases[] = {
        {pointer(K::DoubleClick, B::Left), true},
        {pointer(K::DoubleClick, B::Right), false},
        {pointer(K::DoubleClick, B::Middle), false},
        {pointer(K::Click, B::Left, TrayButtonState::Down), false},
        {pointer(K::Click, B::Left, TrayButtonState::Up), false},
        {pointer(K::Click, B::Right, TrayButtonState::Down), false},
        {pointer(K::Enter), false},
        {pointer(K::Move), false},
        {pointer(K::Leave), false},
    };
    for (const Case& c : cases) {
        Queues q;
        q.pointer.push(c.event);
        q.poll();
        EXPECT_EQ(q.recorder.calls.size(), c.restores ? 1u : 0u)
            << static_cast<int>(c.event.kind) << "/" << static_cast<int>(c.event.button);
        EXPECT_FALSE(q.pointer.try_pop());
    }
}

TEST(TrayEvents, MenuEventsComeBeforePointerEvents) {
    Queues q;
    q.pointer.push(pointer(TrayPointerKind::DoubleClick));
    q.menu.push({"7"});
    q.recorder.actions.restore_main_window = [&q] {
        q.recorder.calls.push_back(q.menu.try_pop() ? "menu left" : "restore");
    };
    q.poll();
    // Both restores ran, and the first one ran with the menu queue already empty.
    EXPECT_EQ(q.recorder.calls, (std::vector<std::string>{"restore", "restore"}));
}

TEST(TrayEvents, ExitEndsThePassAndNothingAfterItIsTaken) {
    Queues q;
    q.menu.push({"8"});
    q.menu.push({"7"});
    q.pointer.push(pointer(TrayPointerKind::DoubleClick));
    q.poll();
    EXPECT_EQ(q.recorder.calls, (std::vector<std::string>{"exit"}));
    ASSERT_TRUE(q.menu.try_pop());
    EXPECT_TRUE(q.pointer.try_pop());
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
