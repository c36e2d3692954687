#include "desktop/tray_events.h"

#include <iterator>
#include <utility>

#include "desktop/tray.h"

std::optional<TrayCommand> TrayReader::read(const TrayMenuEvent& event) const {
    using K = TrayCommandKind;
    switch (event.item) {
        case TrayMenuItem::ShowApp:
            return TrayCommand{K::ShowWindow};
        case TrayMenuItem::Exit:
            return TrayCommand{K::Exit};
        case TrayMenuItem::Pause:
            return TrayCommand{K::TogglePause};
        default:
            break;
    }
    for (std::size_t i = 0; i < std::size(tray_quick_level_labels); ++i) {
        if (event.item == quick_level_item(i)) {
            return TrayCommand{K::QuickLevel, static_cast<int>(i)};
        }
    }
    return std::nullopt;
}

std::optional<TrayCommand> TrayReader::read(const TrayPointerEvent& event) {
    using K = TrayCommandKind;
    constexpr int notch = 120;
    switch (event.kind) {
        case TrayPointerKind::DoubleClick:
            if (event.button != TrayButton::Left) return std::nullopt;
            ending_double_click_ = true;
            return TrayCommand{K::ShowWindow};
        case TrayPointerKind::Click:
            if (event.button == TrayButton::Right && event.state == TrayButtonState::Up) {
                return TrayCommand{K::MenuOpening};
            }
            if (event.button != TrayButton::Left || event.state != TrayButtonState::Up) {
                return std::nullopt;
            }
            if (ending_double_click_) {
                ending_double_click_ = false;
                return std::nullopt;
            }
            return TrayCommand{K::TogglePanel, 0, event.position, event.icon_rect};
        case TrayPointerKind::Wheel: {
            wheel_rest_ += event.wheel;
            const int notches = wheel_rest_ / notch;
            if (notches == 0) return std::nullopt;
            wheel_rest_ -= notches * notch;
            return TrayCommand{K::Wheel, notches, event.position, event.icon_rect};
        }
        case TrayPointerKind::Leave:
            wheel_rest_ = 0;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<TrayCommand> TrayReader::read(const TrayEvent& event) {
    if (const auto* menu = std::get_if<TrayMenuEvent>(&event)) {
        return std::as_const(*this).read(*menu);
    }
    return read(std::get<TrayPointerEvent>(event));
}
