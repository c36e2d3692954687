#pragma once
// The tree a view returns: plain values, rebuilt from the application's state for every frame.
// Layout turns it into rectangles, paint into draw operations, input into activations of the
// controls (which `Handlers` turns into the application's messages).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/color.h"
#include "gui/geometry.h"

namespace gui {

enum class Align : unsigned char { Start, Center, End };

// How much room an element takes on one axis.
struct Length {
    enum class Mode : unsigned char { Shrink, Fill, Fixed };
    Mode mode = Mode::Shrink;
    float value = 0.0f;

    static constexpr Length shrink() { return {Mode::Shrink, 0.0f}; }
    static constexpr Length fill() { return {Mode::Fill, 0.0f}; }
    static constexpr Length fixed(float pixels) { return {Mode::Fixed, pixels}; }
    bool operator==(const Length&) const = default;
};

enum class ElementKind : unsigned char {
    Column,     // children stacked top to bottom
    Row,        // children side by side, left to right
    Container,  // one child, with padding, alignment and a box style
    Text,
    Button,
    Checkbox,  // the box only; its text is a separate element
    Slider,    // horizontal, 0 to 100 in whole steps
    Space,     // a gap of fixed length, or a spring that fills, along its parent's axis
};

enum class ButtonStyle : unsigned char { Primary, Secondary };

// A button that is one option of a group whose selected option it shows (its siblings of the
// same kind are the rest of the group): a tab of a tab bar, or one of a set of exclusive
// options. Told to assistive technology; it draws like any button.
enum class Choice : unsigned char { None, Tab, Option };
enum class BoxStyle : unsigned char { Plain, Rounded };

// A control the user acted on: the place of its handler in the table of the view it came from
// (see `Handlers`), and its new value: ignored by buttons, 1 or 0 for a checkbox's new state,
// the new level for a slider.
struct Activation {
    int handler = -1;
    float value = 0.0f;
    bool operator==(const Activation&) const = default;
};

// Options shared by the layout elements (column, row, container).
struct Box {
    // Unset: fill when a child fills on that axis, else as small as the content.
    std::optional<Length> width = std::nullopt;
    std::optional<Length> height = std::nullopt;
    Padding padding = {};
    float spacing = 0.0f;  // between adjacent children of a column or row
    // Where children sit on the cross axis of a column (align_x) or row (align_y); for a
    // container, where its child sits on both axes.
    Align align_x = Align::Start;
    Align align_y = Align::Start;
    BoxStyle style = BoxStyle::Plain;
};

struct TextOptions {
    float size = 0.0f;  // 0: the window's default text size
    std::optional<Color> color =
        std::nullopt;   // unset: the colour the enclosing style or the theme gives
    bool wrap = false;  // break at spaces to fit the available width
};

struct Element {
    ElementKind kind = ElementKind::Space;
    Box box = {};
    // Text and button label.
    std::string text;
    TextOptions text_options = {};
    ButtonStyle button_style = ButtonStyle::Secondary;
    // Checkbox.
    bool checked = false;
    float box_size = 0.0f;
    // Slider value, as the application holds it (the handle shows it clamped to its range,
    // `minimum`..100).
    float value = 0.0f;
    float minimum = 0.0f;
    // A point of the range drawn on the rail (where one part of the range ends); none: none.
    std::optional<float> mark;
    // Space: its length along the parent's axis.
    Length space = Length::shrink();
    // Button, checkbox, slider: the place of its handler in its view's table; -1 for a control
    // that does nothing.
    int handler = -1;
    // What assistive technology calls the control when its label (or, for a checkbox or
    // slider, the text beside it) would not say it well.
    std::string name;
    Choice choice = Choice::None;
    bool selected = false;  // a choice: the option the group has now
    std::vector<Element> children;
    // Shown above the element while the pointer rests on it.
    std::shared_ptr<const Element> tooltip;

    Element();
    Element(const Element&);
    Element(Element&&) noexcept;
    Element& operator=(const Element&);
    Element& operator=(Element&&) noexcept;
    ~Element();

    [[nodiscard]] bool interactive() const {
        return kind == ElementKind::Button || kind == ElementKind::Checkbox ||
               kind == ElementKind::Slider;
    }
};

Element column(Box box, std::vector<Element> children);
Element row(Box box, std::vector<Element> children);
Element container(Box box, Element child);
Element text(std::string content, TextOptions options = {});
// An empty element `pixels` long along its parent's axis (tall in a column, wide in a row).
Element gap(float pixels);
// An empty element that takes the free room along its parent's axis, pushing what follows to
// the far end.
Element spring();

// Controls without a handler; `Handlers` (gui/handlers.h) makes them with one.
Element button(std::string label, ButtonStyle style, std::optional<Length> width = std::nullopt);
Element checkbox(bool checked, float box_size);
Element slider(float value, float minimum = 0.0f, std::optional<float> mark = std::nullopt);

// Gives `target` a tooltip.
Element with_tooltip(Element target, Element tip);

// Gives a control the name assistive technology reads for it.
Element named(Element control, std::string name);

// Makes a button one option of a group (see `Choice`), selected or not.
Element as_choice(Element button, Choice choice, bool selected);

}  // namespace gui
