#include "gui/simulator.h"

#include <stdexcept>

namespace gui {

bool label_matches(std::string_view label, std::string_view text) {
    const std::size_t hole = label.find("{}");
    if (hole == std::string_view::npos) return label == text;
    const std::string_view prefix = label.substr(0, hole);
    const std::string_view suffix = label.substr(hole + 2);
    return text.size() >= prefix.size() + suffix.size() && text.starts_with(prefix) &&
           text.ends_with(suffix);
}

namespace {

struct Found {
    const Element* element = nullptr;
    const LayoutNode* node = nullptr;
};

// The first text matching the label, with the interactive sibling that belongs to it.
bool find_text(const Element& e, const LayoutNode& n, std::string_view label, Found& text,
               Found& beside) {
    const std::size_t count = std::min(e.children.size(), n.children.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Element& child = e.children[i];
        if (child.kind == ElementKind::Text && label_matches(label, child.text)) {
            text = {&child, &n.children[i]};
            if (i + 1 < count && e.children[i + 1].interactive()) {
                beside = {&e.children[i + 1], &n.children[i + 1]};
            } else if (i > 0 && e.children[i - 1].interactive()) {
                beside = {&e.children[i - 1], &n.children[i - 1]};
            }
            return true;
        }
        if (find_text(child, n.children[i], label, text, beside)) return true;
    }
    return false;
}

}  // namespace

SimulatorCore::SimulatorCore(Size window, const TextMeasure& measure, float default_text_size)
    : window_(window), measure_(measure), default_text_size_(default_text_size) {}

void SimulatorCore::rebuild() {
    controls_.clear();
    root_ = build();
    layout_ = gui::layout(root_, window_, measure_, default_text_size_);
    controls_ = collect_controls(root_, layout_);
    settle(interaction_, controls_.size());
    fit_scroll(interaction_, {window_.height, content_height(layout_)});
}

int find_control(const Element& root, const LayoutNode& layout,
                 const std::vector<Control>& controls, std::string_view label) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Element& e = *controls[i].element;
        if (e.kind == ElementKind::Button && label_matches(label, e.text))
            return static_cast<int>(i);
    }
    Found text;
    Found beside;
    if (find_text(root, layout, label, text, beside) && beside.element) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            if (controls[i].element == beside.element) return static_cast<int>(i);
        }
    }
    return -1;
}

int SimulatorCore::find(std::string_view label) const {
    const int index = find_control(root_, layout_, controls_, label);
    if (index < 0) throw std::runtime_error("no control for label \"" + std::string(label) + "\"");
    return index;
}

const LayoutNode& SimulatorCore::text_node(std::string_view label) const {
    Found text;
    Found beside;
    if (!find_text(root_, layout_, label, text, beside)) {
        throw std::runtime_error("no text \"" + std::string(label) + "\"");
    }
    return *text.node;
}

bool SimulatorCore::has_text(std::string_view label) const {
    Found text;
    Found beside;
    return find_text(root_, layout_, label, text, beside);
}

const Control& SimulatorCore::control(std::string_view label) const {
    return controls_[static_cast<std::size_t>(find(label))];
}

void SimulatorCore::send(const Event& event) {
    const Reaction reaction = handle_event(interaction_, event, controls_);
    for (const Activation& activation : reaction.activations) activate(activation);
    rebuild();
}

Rect SimulatorCore::on_screen(std::string_view label) const {
    Rect r = control(label).node->bounds;
    r.y -= interaction_.scroll;
    return r;
}

Point SimulatorCore::visible(Point content, std::string_view label) const {
    const Point at{content.x, content.y - interaction_.scroll};
    if (!Rect{0.0f, 0.0f, window_.width, window_.height}.contains(at)) {
        throw std::runtime_error("\"" + std::string(label) + "\" is outside the window");
    }
    return at;
}

void SimulatorCore::hover(std::string_view label) {
    send(PointerMoved{visible(control(label).node->bounds.center(), label)});
}

void SimulatorCore::click(std::string_view label) {
    const Point at = visible(control(label).node->bounds.center(), label);
    send(PointerMoved{at});
    send(PointerPressed{at});
    send(PointerReleased{at});
}

void SimulatorCore::drag(std::string_view label, float value, float to) {
    const Rect bounds = control(label).node->bounds;
    const float low = control(label).element->minimum;
    const float y = visible(bounds.center(), label).y;
    const Point start{slider_handle_x(bounds, value, low), y};
    send(PointerMoved{start});
    send(PointerPressed{start});
    const float step = to >= value ? 1.0f : -1.0f;
    for (float v = value; v != to;) {
        v += step;
        send(PointerMoved{{slider_handle_x(bounds, v, low), y}});
    }
    send(PointerReleased{{slider_handle_x(bounds, to, low), y}});
}

DrawList SimulatorCore::frame(const Theme& theme) const {
    return paint(root_, layout_, interaction_, theme, window_, measure_);
}

}  // namespace gui
