#pragma once
// Input: hit-testing, pointer presses and drags, keyboard focus, and the vertical scroll of
// content taller than the window. What persists between builds of the view lives in
// `Interaction`; controls are known by their place in reading order (the order of the element
// tree), which stays stable while the user acts on one.
//
// Two kinds of coordinates meet here: events carry window coordinates (what the user points
// at), the layout holds content coordinates (where the view put things). They differ by the
// scroll offset only: content y = window y + offset.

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
// The mouse wheel turned by `lines` (whole or fractional): positive away from the user, which
// shows content further up, as on Windows.
struct WheelScrolled {
    float lines = 0.0f;
};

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
                           PointerCancelled, WheelScrolled, KeyPressed>;

// How much of the content the window shows. Content taller than the window scrolls; content
// that fits never moves.
struct Viewport {
    float height = 0.0f;          // the window's
    float content_height = 0.0f;  // down to the bottom edge of the lowest rectangle
    [[nodiscard]] float max_scroll() const;
    bool operator==(const Viewport&) const = default;
};

// The toolkit's memory between builds.
struct Interaction {
    std::optional<Point> pointer;  // over the window (or captured by a drag), window coordinates
    int pressed = -1;              // the button held down
    int dragging = -1;             // the slider being dragged
    int focused = -1;              // the control keyboard input goes to
    bool focus_visible = false;    // the ring shows after keyboard use, not after a click
    float scroll = 0.0f;           // how far the content is moved up, 0 to the viewport's maximum
    Viewport viewport = {};

    bool operator==(const Interaction&) const = default;
};

// How far one line of the wheel moves the content.
inline constexpr float scroll_line = 20.0f;
// The room kept between a control scrolled into view and the window's edge (its focus ring).
inline constexpr float reveal_margin = 4.0f;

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
[[nodiscard]] float slider_value_at(const Rect& bounds, float x, float minimum = 0.0f);
// The centre of the handle for a value (clamped to 0..100).
[[nodiscard]] float slider_handle_x(const Rect& bounds, float value, float minimum = 0.0f);

struct Reaction {
    std::vector<Activation> activations;  // in the order the controls were acted on
    bool redraw = false;                  // hover, press, drag or focus changed
};

// Applies one event. The controls must come from the build the user is looking at.
[[nodiscard]] Reaction handle_event(Interaction& interaction, const Event& event,
                                    const std::vector<Control>& controls);

// Gives a control the keyboard focus as Tab would: the ring shows, and the control scrolls
// into view. An index out of range changes nothing.
void focus_control(Interaction& interaction, int control, const std::vector<Control>& controls);

// After a rebuild: forgets what refers to controls that no longer exist.
void settle(Interaction& interaction, std::size_t control_count);

// The bottom edge of the lowest rectangle in a layout: how tall the content is, whatever the
// size its root was given.
[[nodiscard]] float content_height(const LayoutNode& layout);

// After a rebuild: takes the new viewport and keeps the scroll offset within it (content that
// became shorter stays against the window's bottom edge; content that fits goes back to 0).
void fit_scroll(Interaction& interaction, Viewport viewport);

// Where a point of the window lies in the content.
[[nodiscard]] Point content_point(const Interaction& interaction, Point window_point);

// The control the pointer is over and that shows it (none while another is held or dragged).
[[nodiscard]] int hovered_control(const Interaction& interaction,
                                  const std::vector<Control>& controls);

}  // namespace gui
