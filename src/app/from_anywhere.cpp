#include "app/from_anywhere.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "ui/day_and_desk.h"

// What a choice on the tray icon asks of the window.
std::optional<Message> message_for(const TrayCommand& command) {
    switch (command.kind) {
        case TrayCommandKind::TogglePanel: {
            PanelAnchor anchor;
            anchor.pointer = {command.position.x, command.position.y};
            const TrayRect& r = command.icon_rect;
            if (r.right > r.left && r.bottom > r.top) {
                anchor.icon = ScreenRect{r.left, r.top, r.right, r.bottom};
            }
            return msg::PanelToggled{anchor};
        }
        case TrayCommandKind::ShowWindow:
            return msg::ShowMainWindow{};
        case TrayCommandKind::Exit:
            return msg::Quit{};
        case TrayCommandKind::MenuOpening:
            return std::nullopt;  // the menu answers for itself
        case TrayCommandKind::TogglePause:
            return msg::PauseToggled{};
        case TrayCommandKind::QuickLevel: {
            const auto place = static_cast<std::size_t>(command.value);
            if (place >= std::size(quick_levels)) return std::nullopt;
            return msg::QuickLevelChosen{quick_levels[place]};
        }
        case TrayCommandKind::Wheel:
            // The wheel away from the user brightens, toward the user darkens: one step a notch.
            if (command.value == 0) return std::nullopt;
            // A burst of notches goes as far as from one end to the other, no further.
            // Levels per monitor: the steps are the monitor's under the pointer.
            return msg::DimmingStepped{command.value < 0, std::min(std::abs(command.value), 20),
                                       std::nullopt,
                                       ScreenPoint{command.position.x, command.position.y}};
    }
    return std::nullopt;
}

Message message_for(ShortcutAction action, std::optional<ScreenPoint> pointer) {
    switch (action) {
        case ShortcutAction::Darker:
            return msg::DimmingStepped{true, 1, std::nullopt, pointer};
        case ShortcutAction::Brighter:
            return msg::DimmingStepped{false, 1, std::nullopt, pointer};
        case ShortcutAction::Pause:
            break;
    }
    return msg::PauseToggled{};
}

TrayStatus tray_status(const Settings& settings, bool paused) {
    const DimmingStatus status = dimming_status(settings, paused);
    TrayStatus shown;
    shown.tooltip = tray_tooltip_text(settings, paused);
    shown.level = status.paused ? "Paused" : status.method + " " + status.level;
    shown.paused = status.paused;
    if (paused) return shown;  // no quick level is in force
    if (const auto level = matching_quick_level(settings)) {
        for (std::size_t i = 0; i < std::size(quick_levels); ++i) {
            if (quick_levels[i] == *level) shown.quick_level = i;
        }
    }
    return shown;
}

TrayStatus tray_status(const AppState& state) {
    const SharedSettings snapshot = make_snapshot(state, false, false);
    TrayStatus shown = tray_status(shown_settings(snapshot), shows_paused(snapshot));
    if (const std::string reason = dimming_reason(state); !reason.empty()) {
        shown.tooltip += "\n" + reason;
    }
    return shown;
}
