#include <gtest/gtest.h>

#include "app/from_anywhere.h"

TEST(FromAnywhere, TrayCommandsAndShortcutsBecomeTheWindowsMessages) {
    using K = TrayCommandKind;
    auto index = [](const std::optional<Message>& m) {
        return m ? static_cast<int>(m->index()) : -1;
    };
    // A click opens the panel there: at the icon when the shell tells where it is, else at
    // the pointer.
    const auto at_icon = message_for(TrayCommand{K::TogglePanel, 0, {5, 6}, {1, 2, 25, 26}});
    ASSERT_TRUE(at_icon && std::holds_alternative<msg::PanelToggled>(*at_icon));
    EXPECT_EQ(std::get<msg::PanelToggled>(*at_icon).anchor,
              (PanelAnchor{{5, 6}, ScreenRect{1, 2, 25, 26}}));
    const auto at_pointer = message_for(TrayCommand{K::TogglePanel, 0, {5, 6}, {}});
    ASSERT_TRUE(at_pointer && std::holds_alternative<msg::PanelToggled>(*at_pointer));
    EXPECT_EQ(std::get<msg::PanelToggled>(*at_pointer).anchor, (PanelAnchor{{5, 6}, std::nullopt}));
    EXPECT_EQ(index(message_for(TrayCommand{K::ShowWindow})),
              index(Message{msg::ShowMainWindow{}}));
    EXPECT_EQ(index(message_for(TrayCommand{K::Exit})), index(Message{msg::Quit{}}));
    EXPECT_EQ(index(message_for(TrayCommand{K::TogglePause})), index(Message{msg::PauseToggled{}}));

    const auto quick = message_for(TrayCommand{K::QuickLevel, 3});
    ASSERT_TRUE(quick && std::holds_alternative<msg::QuickLevelChosen>(*quick));
    EXPECT_EQ(std::get<msg::QuickLevelChosen>(*quick).percent, 75);
    EXPECT_EQ(message_for(TrayCommand{K::QuickLevel, 4}), std::nullopt);
    EXPECT_EQ(message_for(TrayCommand{K::QuickLevel, -1}), std::nullopt);

    // The wheel away from the user brightens; a burst goes no further than end to end.
    struct Wheel {
        int notches;
        bool darker;
        int steps;
    };
    for (const Wheel w : {Wheel{1, false, 1}, Wheel{-2, true, 2}, Wheel{500, false, 20}}) {
        const auto m = message_for(TrayCommand{K::Wheel, w.notches});
        ASSERT_TRUE(m && std::holds_alternative<msg::DimmingStepped>(*m)) << w.notches;
        EXPECT_EQ(std::get<msg::DimmingStepped>(*m).darker, w.darker) << w.notches;
        EXPECT_EQ(std::get<msg::DimmingStepped>(*m).steps, w.steps) << w.notches;
    }
    EXPECT_EQ(message_for(TrayCommand{K::Wheel, 0}), std::nullopt);
    // A step from the wheel or a shortcut says where the pointer was (levels per monitor step
    // the monitor under it).
    const auto wheel = message_for(TrayCommand{K::Wheel, -1, {1500, 790}, {}});
    ASSERT_TRUE(wheel && std::holds_alternative<msg::DimmingStepped>(*wheel));
    EXPECT_EQ(std::get<msg::DimmingStepped>(*wheel).pointer, (ScreenPoint{1500, 790}));
    EXPECT_EQ(std::get<msg::DimmingStepped>(message_for(ShortcutAction::Darker, ScreenPoint{7, 8}))
                  .pointer,
              (ScreenPoint{7, 8}));

    EXPECT_TRUE(std::get<msg::DimmingStepped>(message_for(ShortcutAction::Darker)).darker);
    EXPECT_FALSE(std::get<msg::DimmingStepped>(message_for(ShortcutAction::Brighter)).darker);
    EXPECT_TRUE(std::holds_alternative<msg::PauseToggled>(message_for(ShortcutAction::Pause)));
}

TEST(FromAnywhere, TheTrayShowsTheDimmingInForce) {
    Settings s;
    s.overlay_opacity = 50;
    TrayStatus status = tray_status(s, false);
    EXPECT_EQ(status.tooltip, "Tenebryx \u2014 Overlay 50 %");
    EXPECT_EQ(status.level, "Overlay 50 %");
    EXPECT_EQ(status.quick_level, 2u);  // "50 %" checked
    EXPECT_FALSE(status.paused);

    s.overlay_opacity = 40;
    EXPECT_EQ(tray_status(s, false).quick_level, std::nullopt);

    // Paused at a quick level: none is checked.
    s.overlay_opacity = 50;
    status = tray_status(s, true);
    EXPECT_EQ(status.tooltip, "Tenebryx \u2014 Paused");
    EXPECT_EQ(status.level, "Paused");
    EXPECT_TRUE(status.paused);
    EXPECT_EQ(status.quick_level, std::nullopt);
}
