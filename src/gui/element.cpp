#include "gui/element.h"

namespace gui {

Element::Element() = default;
Element::Element(const Element&) = default;
Element::Element(Element&&) noexcept = default;
Element& Element::operator=(const Element&) = default;
Element& Element::operator=(Element&&) noexcept = default;
Element::~Element() = default;

namespace {

Element layout_element(ElementKind kind, Box box, std::vector<Element> children) {
    Element e;
    e.kind = kind;
    e.box = box;
    e.children = std::move(children);
    return e;
}

}  // namespace

Element column(Box box, std::vector<Element> children) {
    return layout_element(ElementKind::Column, box, std::move(children));
}

Element row(Box box, std::vector<Element> children) {
    return layout_element(ElementKind::Row, box, std::move(children));
}

Element container(Box box, Element child) {
    std::vector<Element> children;
    children.push_back(std::move(child));
    return layout_element(ElementKind::Container, box, std::move(children));
}

Element text(std::string content, TextOptions options) {
    Element e;
    e.kind = ElementKind::Text;
    e.text = std::move(content);
    e.text_options = options;
    return e;
}

Element gap(float pixels) {
    Element e;
    e.kind = ElementKind::Space;
    e.space = Length::fixed(pixels);
    return e;
}

Element spring() {
    Element e;
    e.kind = ElementKind::Space;
    e.space = Length::fill();
    return e;
}

Element button(std::string label, ButtonStyle style, std::optional<Length> width) {
    Element e;
    e.kind = ElementKind::Button;
    e.text = std::move(label);
    e.button_style = style;
    e.box.width = width;
    // A label inside 5 pixels above and below and 10 left and right.
    e.box.padding = Padding(5.0f, 10.0f);
    return e;
}

Element checkbox(bool checked, float box_size) {
    Element e;
    e.kind = ElementKind::Checkbox;
    e.checked = checked;
    e.box_size = box_size;
    return e;
}

Element slider(float value, float minimum, std::optional<float> mark) {
    Element e;
    e.kind = ElementKind::Slider;
    e.value = value;
    e.minimum = minimum;
    e.mark = mark;
    return e;
}

Element with_tooltip(Element target, Element tip) {
    target.tooltip = std::make_shared<const Element>(std::move(tip));
    return target;
}

Element named(Element control, std::string name) {
    control.name = std::move(name);
    return control;
}

Element as_choice(Element button, Choice choice, bool selected) {
    button.choice = choice;
    button.selected = selected;
    return button;
}

}  // namespace gui
