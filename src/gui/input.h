#pragma once
// Input: hit-testing, pointer presses and drags, keyboard focus. What persists between builds
// of the view lives in `Interaction`; controls are known by their place in reading order
// (the order of the element tree), which stays stable while the user acts on one.

#include <any>
#include <optional>
#include <variant>
#include <vector>

#include "gui/element.h"
#include "gui/layout.h"

namespace gui {

struct PointerMoved {
    Point position;
};
struct PointerPressed {
    Point position;
};
struct PointerReleased {
    Point position;
};
struct PointerLeft {};
// The window lost the pointer in the middle of a press or drag (another window took the
// capture): the press ends without acting.
struct PointerCancelled {};

enum class Key : unsigned char {
    Tab,
    Space,
    Enter,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End
};
struct KeyPressed {
    Key key;
    bool shift = false;
};

using Event = std::variant<PointerMoved, PointerPressed, PointerReleased, PointerLeft,
                           PointerCancelled, KeyPressed>;

// The toolkit's memory between builds.
struct Interaction {
    std::optional<Point> pointer;  // over the window (or captured by a drag)
    int pressed = -1;              // the button held down
    int dragging = -1;             // the slider being dragged
    int focused = -1;              // the control keyboard input goes to
    bool focus_visible = false;    // the ring shows after keyboard use, not after a click

    bool operator==(const Interaction&) const = default;
};

// An interactive element and its rectangle.
struct Control {
    const Element* element;
    const LayoutNode* node;
};

// Buttons, checkboxes and sliders in reading order.
[[nodiscard]] std::vector<Control> collect_controls(const Element& root, const LayoutNode& layout);

// The control under a point, or -1.
[[nodiscard]] int control_at(const std::vector<Control>& controls, Point p);

// The radius of a slider's round handle; the handle's centre travels from one radius inside
// the left edge to one radius inside the right edge.
inline constexpr float slider_handle_radius = 7.0f;

// The slider value (whole number, 0 to 100) for a pointer at x over a slider.
[[nodiscard]] float slider_value_at(const Rect& bounds, float x);
// The centre of the handle for a value (clamped to 0..100).
[[nodiscard]] float slider_handle_x(const Rect& bounds, float value);

struct Reaction {
    std::vector<std::any> messages;  // in the order the controls emitted them
    bool redraw = false;             // hover, press, drag or focus changed
};

// Applies one event. The controls must come from the build the user is looking at.
[[nodiscard]] Reaction handle_event(Interaction& interaction, const Event& event,
                                    const std::vector<Control>& controls);

// After a rebuild: forgets what refers to controls that no longer exist.
void settle(Interaction& interaction, std::size_t control_count);

// The control the pointer is over and that shows it (none while another is held or dragged).
[[nodiscard]] int hovered_control(const Interaction& interaction,
                                  const std::vector<Control>& controls);

}  // namespace gui
