#pragma once
// What the tray icon reports, the two process-wide queues that carry it from the tray's window
// procedure to whoever answers it, and how its events read as the user's commands.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// An item chosen in the tray menu.
struct TrayMenuEvent {
    std::string item_id;
};

enum class TrayPointerKind { Click, DoubleClick, Enter, Move, Leave, Wheel };
enum class TrayButton { Left, Right, Middle };
enum class TrayButtonState { Up, Down };

struct TrayPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TrayPoint&) const = default;
};

struct TrayRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TrayRect&) const = default;
};

// Pointer activity on the icon. Button is meaningful for Click and DoubleClick, state for Click,
// wheel for Wheel (in the system's units: 120 a notch, positive away from the user).
struct TrayPointerEvent {
    TrayPointerKind kind = TrayPointerKind::Move;
    int wheel = 0;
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

// The ids of the tray menu's items that do something.
struct TrayMenuIds {
    std::string show;
    std::string exit;
    std::string pause;
    std::vector<std::string> quick_levels;  // in the order of the levels offered
};

// What the user asked of the tray icon.
enum class TrayCommandKind {
    TogglePanel,   // a single left click: open the panel at the icon, or close it when open
    ShowWindow,    // a left double click, or "Show App"
    Exit,
    TogglePause,
    QuickLevel,  // value: the place of the level among those offered
    Wheel,       // value: whole notches, positive away from the user (brighter); at position
    MenuOpening,  // a right click: the menu opens now
};
struct TrayCommand {
    TrayCommandKind kind = TrayCommandKind::ShowWindow;
    int value = 0;
    // A click's or the wheel's place: the pointer, and the icon's rectangle (empty when the
    // shell cannot tell it).
    TrayPoint position{};
    TrayRect icon_rect{};
    bool operator==(const TrayCommand&) const = default;
};

// Reads the tray's raw events as the user meant them. A double click arrives as a click, a
// double click and the button's release: the click opens or closes the panel, the double
// click shows the window, and the release that ends the double click is not a second click
// (so a double click always leaves the window shown). The wheel's small movements (a touchpad's)
// add up to whole notches.
class TrayReader {
public:
    explicit TrayReader(TrayMenuIds ids) : ids_(std::move(ids)) {}

    [[nodiscard]] std::optional<TrayCommand> read(const TrayMenuEvent& event) const;
    [[nodiscard]] std::optional<TrayCommand> read(const TrayPointerEvent& event);

    [[nodiscard]] const TrayMenuIds& ids() const { return ids_; }

private:
    TrayMenuIds ids_;
    bool ending_double_click_ = false;
    int wheel_rest_ = 0;
};

// Takes every pending menu event, then every pending pointer event, without waiting, and
// hands each command they make to `act`, in order.
void poll_tray_events(EventQueue<TrayMenuEvent>& menu_events,
                      EventQueue<TrayPointerEvent>& pointer_events, TrayReader& reader,
                      const std::function<void(const TrayCommand&)>& act);
