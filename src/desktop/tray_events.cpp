#include "desktop/tray_events.h"

#include <atomic>

EventQueue<TrayMenuEvent>& tray_menu_events() {
    // Never destroyed: the engine thread may still poll while the main thread exits.
    static auto* queue = new EventQueue<TrayMenuEvent>;
    return *queue;
}

EventQueue<TrayPointerEvent>& tray_pointer_events() {
    static auto* queue = new EventQueue<TrayPointerEvent>;
    return *queue;
}

std::string next_menu_item_id() {
    static std::atomic<unsigned> last{0};
    const unsigned id = last.fetch_add(1) % 65535u + 1u;
    return std::to_string(id);
}

std::optional<TrayCommand> TrayReader::read(const TrayMenuEvent& event) const {
    using K = TrayCommandKind;
    if (event.item_id.empty()) return std::nullopt;
    if (event.item_id == ids_.show) return TrayCommand{K::ShowWindow};
    if (event.item_id == ids_.exit) return TrayCommand{K::Exit};
    if (event.item_id == ids_.pause) return TrayCommand{K::TogglePause};
    for (std::size_t i = 0; i < ids_.quick_levels.size(); ++i) {
        if (event.item_id == ids_.quick_levels[i]) {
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

void poll_tray_events(EventQueue<TrayMenuEvent>& menu_events,
                      EventQueue<TrayPointerEvent>& pointer_events, TrayReader& reader,
                      const std::function<void(const TrayCommand&)>& act) {
    while (auto event = menu_events.try_pop()) {
        if (auto command = reader.read(*event)) act(*command);
    }
    while (auto event = pointer_events.try_pop()) {
        if (auto command = reader.read(*event)) act(*command);
    }
}
