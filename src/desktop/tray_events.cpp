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

void poll_tray_events(EventQueue<TrayMenuEvent>& menu_events,
                      EventQueue<TrayPointerEvent>& pointer_events,
                      const std::string& show_item_id, const std::string& exit_item_id,
                      const TrayActions& actions) {
    while (auto event = menu_events.try_pop()) {
        if (event->item_id == show_item_id) {
            actions.restore_main_window();
        } else if (event->item_id == exit_item_id) {
            actions.exit_process();
            return;  // reached only where ending the process is simulated
        }
    }
    while (auto event = pointer_events.try_pop()) {
        if (event->kind == TrayPointerKind::DoubleClick && event->button == TrayButton::Left) {
            actions.restore_main_window();
        }
    }
}
