#pragma once
// What the tray icon reports, handed straight from its window procedure to whoever answers it,
// and how its events read as the user's commands.

#include <cstddef>
#include <optional>
#include <variant>

// The tray menu's items that do something, by the command each carries (the menu's ids).
enum class TrayMenuItem : unsigned short {
    Level = 1,  // the first line, the dimming in force: to read, never chosen
    Pause,
    ShowApp,
    Exit,
    FirstQuickLevel = 16,  // the quick levels follow, in the order they are offered
};

// The item of the quick level at `place` among those offered.
[[nodiscard]] constexpr TrayMenuItem quick_level_item(std::size_t place) {
    return static_cast<TrayMenuItem>(static_cast<std::size_t>(TrayMenuItem::FirstQuickLevel) +
                                     place);
}

// An item chosen in the tray menu.
struct TrayMenuEvent {
    TrayMenuItem item = TrayMenuItem::Level;
    bool operator==(const TrayMenuEvent&) const = default;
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

// Whatever the tray icon reports, as its window procedure hands it on.
using TrayEvent = std::variant<TrayMenuEvent, TrayPointerEvent>;

// What the user asked of the tray icon.
enum class TrayCommandKind {
    TogglePanel,  // a single left click: open the panel at the icon, or close it when open
    ShowWindow,   // a left double click, or "Show App"
    Exit,
    TogglePause,
    QuickLevel,   // value: the place of the level among those offered
    Wheel,        // value: whole notches, positive away from the user (brighter); at position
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
    [[nodiscard]] std::optional<TrayCommand> read(const TrayMenuEvent& event) const;
    [[nodiscard]] std::optional<TrayCommand> read(const TrayPointerEvent& event);
    [[nodiscard]] std::optional<TrayCommand> read(const TrayEvent& event);

  private:
    bool ending_double_click_ = false;
    int wheel_rest_ = 0;
};
