#pragma once
// Dimming from anywhere: what the tray icon and the shortcuts held for the whole system ask of
// the main window, and what the tray icon shows of the window's state.

#include <optional>

#include "desktop/tray.h"
#include "model/shortcut.h"
#include "ui/app_state.h"
#include "ui/dimming.h"

// The message a command from the tray icon becomes; none for one that asks nothing.
[[nodiscard]] std::optional<Message> message_for(const TrayCommand& command);
// The message a shortcut's press becomes; `pointer` is where the pointer was at the press
// (while levels are per monitor, a step is the monitor's under it).
[[nodiscard]] Message message_for(ShortcutAction action,
                                  std::optional<ScreenPoint> pointer = std::nullopt);
// What the tray icon shows for the settings the screen shows and whether the dimming is paused:
// the tooltip, the menu's first line, the quick level in force and the pause.
[[nodiscard]] TrayStatus tray_status(const Settings& settings, bool paused);
// The same for the window's state: the dimming in force (with what the desk puts over the
// settings), and on the tooltip's second line why ("Night until 07:12", "Paused for game.exe").
[[nodiscard]] TrayStatus tray_status(const AppState& state);
