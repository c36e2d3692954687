#pragma once
// What assistive technology (screen readers, magnifiers, voice control) is told about a
// window: its controls, described from the same element tree and layout the window draws, and
// what changed between two builds. The platform's provider (accessibility_win32.cpp) serves
// it; the window reaches it through `AccessibleWindow`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/element.h"
#include "gui/geometry.h"
#include "gui/layout.h"

namespace gui {

enum class AccessibleRole : unsigned char {
    Button,
    CheckBox,
    Slider,
    TabItem,      // a button that is a tab (Choice::Tab)
    RadioButton,  // a button that is one of exclusive options (Choice::Option)
};

// One control as assistive technology sees it. Controls are known by their place in reading
// order, as the window's input knows them.
struct AccessibleControl {
    AccessibleRole role = AccessibleRole::Button;
    std::string name;
    std::string help;       // the tooltip's text
    Rect bounds;            // in the content, logical pixels
    bool checked = false;   // a checkbox
    bool selected = false;  // a tab or option
    float value = 0.0f;     // a slider, as the application holds it
    float minimum = 0.0f;   // a slider's lowest level
    // A tab or option: its place in its group (from 1) and the group's size.
    int position_in_set = 0;
    int size_of_set = 0;
    // Where it sits in the element tree: the child index at each level below the root.
    std::vector<std::size_t> path;
    bool operator==(const AccessibleControl&) const = default;
};

// Every button, checkbox and slider, in reading order (the order of `collect_controls`).
// A control's name is its own `name` when the view gave one; else a button's label, and a
// checkbox's or slider's nearest text in the same row or column (after a checkbox, before a
// slider, else on the other side); pictographs and the spaces around them are left out.
[[nodiscard]] std::vector<AccessibleControl> describe_controls(const Element& root,
                                                               const LayoutNode& layout);

// A label as it is read aloud: without pictographs (emoji, dingbats and their variation
// selectors), with the spaces they leave trimmed and collapsed.
[[nodiscard]] std::string spoken_text(std::string_view label);

// A slider's range and steps, as its keys move it.
inline constexpr double slider_minimum = 0.0;
inline constexpr double slider_maximum = 100.0;
inline constexpr double slider_small_change = 1.0;
inline constexpr double slider_large_change = 10.0;

// A slider's level read aloud: the whole number, as its value label shows it, and " %"
// ("40 %"; below zero, 0).
[[nodiscard]] std::string level_text(float value, float minimum = 0.0f);

// The level a client asks a slider to take: a whole step within the range; none when the
// request is out of range or not a number.
[[nodiscard]] std::optional<float> requested_level(double value,
                                                   double minimum = slider_minimum);
// The same for a level given as text ("40", "40 %", " 40.6% "); none when it is not one.
[[nodiscard]] std::optional<float> requested_level(std::string_view text,
                                                   double minimum = slider_minimum);

enum class AccessibleProperty : unsigned char { Name, Value, ToggleState, Selected };

// What a client listening is told after a rebuild.
struct AccessibleChanges {
    // Controls came or went (another page, another panel): everything handed out before
    // refers to nothing now, and the tree must be read again.
    bool structure = false;
    // The control that now has the keyboard focus, when it moved.
    std::optional<int> focus;
    struct Change {
        int control;
        AccessibleProperty property;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> properties;  // of controls that were there before and still are
};

// The state of a window as its clients know it.
struct AccessibleState {
    std::vector<AccessibleControl> controls;
    int focused = -1;  // the control with the keyboard focus, -1 for none
};

// Whether two descriptions hold the same controls in the same places.
[[nodiscard]] bool same_structure(const std::vector<AccessibleControl>& a,
                                  const std::vector<AccessibleControl>& b);

[[nodiscard]] AccessibleChanges compare(const AccessibleState& before,
                                        const AccessibleState& after);

// What the provider needs of the window it describes. Controls are indices in reading order.
class AccessibleWindow {
  public:
    virtual ~AccessibleWindow() = default;
    [[nodiscard]] virtual void* handle() const = 0;  // the HWND
    // The tree and rectangles last drawn.
    [[nodiscard]] virtual const Element& root() const = 0;
    [[nodiscard]] virtual const LayoutNode& layout() const = 0;
    // Logical to physical pixels.
    [[nodiscard]] virtual float scale() const = 0;
    // How far the content is scrolled up, and the part of it the window shows (logical).
    [[nodiscard]] virtual float scroll_offset() const = 0;
    [[nodiscard]] virtual Size view_size() const = 0;
    [[nodiscard]] virtual int focused_control() const = 0;
    // Moves the keyboard focus to a control and brings it into view, as Tab would.
    virtual void focus(int control) = 0;
    // Acts on a control exactly as a click or key does, so the program's update runs:
    // `value` is ignored by buttons, 1 or 0 for a checkbox's new state, a slider's new level.
    virtual void act(int control, float value) = 0;
};

}  // namespace gui
