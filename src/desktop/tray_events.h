#pragma once
// What the tray icon reports, the two process-wide queues that carry it from the main thread
// to the engine thread, and the engine's handling of it.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

// An item chosen in the tray menu.
struct TrayMenuEvent {
    std::string item_id;
};

enum class TrayPointerKind { Click, DoubleClick, Enter, Move, Leave };
enum class TrayButton { Left, Right, Middle };
enum class TrayButtonState { Up, Down };

struct TrayPoint {
    int x = 0;
    int y = 0;
};

struct TrayRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Pointer activity on the icon. Button is meaningful for Click and DoubleClick, state for Click.
struct TrayPointerEvent {
    TrayPointerKind kind = TrayPointerKind::Move;
    TrayButton button = TrayButton::Left;
    TrayButtonState state = TrayButtonState::Up;
    TrayPoint position;
    TrayRect icon_rect;
};

// An unbounded queue between threads: pushing never blocks, taking is a non-blocking try.
template <typename T>
class EventQueue {
public:
    void push(T event) {
        std::function<void()> notify;
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
            notify = on_push_;
        }
        if (notify) notify();
    }

    // Installs a callback run after every push (for waking a resting consumer).
    void set_on_push(std::function<void()> notify) {
        std::lock_guard lock(mutex_);
        on_push_ = std::move(notify);
    }

    std::optional<T> try_pop() {
        std::lock_guard lock(mutex_);
        if (events_.empty()) return std::nullopt;
        T event = std::move(events_.front());
        events_.pop_front();
        return event;
    }

private:
    std::mutex mutex_;
    std::deque<T> events_;
    std::function<void()> on_push_;
};

// The process-wide queues. They live until the process ends, so a thread still running while
// the process winds down never finds them gone.
[[nodiscard]] EventQueue<TrayMenuEvent>& tray_menu_events();
[[nodiscard]] EventQueue<TrayPointerEvent>& tray_pointer_events();

// A new menu item id, unique within the process: the decimal text of a number from 1 to 65535
// (the range a menu command can carry).
[[nodiscard]] std::string next_menu_item_id();

// What the engine does in answer to the tray.
struct TrayActions {
    std::function<void()> restore_main_window;
    std::function<void()> exit_process;  // does not return in the program
};

// Takes every pending menu event, then every pending pointer event, without waiting: "Show
// App" and a left double click restore the main window, "Exit" ends the process and nothing
// after it is taken; everything else is dropped.
void poll_tray_events(EventQueue<TrayMenuEvent>& menu_events,
                      EventQueue<TrayPointerEvent>& pointer_events,
                      const std::string& show_item_id, const std::string& exit_item_id,
                      const TrayActions& actions);
