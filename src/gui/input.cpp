#include "gui/input.h"

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

void collect(const Element& e, const LayoutNode& node, std::vector<Control>& out) {
    if (e.interactive()) out.push_back({&e, &node});
    const std::size_t n = std::min(e.children.size(), node.children.size());
    for (std::size_t i = 0; i < n; ++i) collect(e.children[i], node.children[i], out);
}

float clamp_level(float value, float minimum = 0.0f) {
    if (std::isnan(value)) return minimum;
    return std::clamp(value, minimum, 100.0f);
}

// Reports the control acted on with `value` (when it has a handler).
void emit(const Control& c, float value, Reaction& r) {
    if (c.element->handler >= 0) r.activations.push_back({c.element->handler, value});
}

// Moves a slider to `value` and emits only when the value changes.
void set_slider(const Control& c, float value, Reaction& r) {
    if (value != c.element->value) emit(c, value, r);
}

void scroll_to(Interaction& in, float offset) {
    in.scroll = std::clamp(offset, 0.0f, in.viewport.max_scroll());
}

// Scrolls as little as needed for a control and its focus ring to be in the window (its top
// edge first, when it is taller than the window).
void reveal(Interaction& in, const Rect& bounds) {
    const float top = bounds.y - reveal_margin;
    const float bottom = bounds.bottom() + reveal_margin;
    float offset = in.scroll;
    if (bottom > offset + in.viewport.height) offset = bottom - in.viewport.height;
    if (top < offset) offset = top;
    scroll_to(in, offset);
}

void on_key(Interaction& in, const KeyPressed& key, const std::vector<Control>& controls,
            Reaction& r) {
    const int count = static_cast<int>(controls.size());
    if (key.key == Key::Tab) {
        if (count == 0) return;
        if (in.focused < 0 || in.focused >= count) {
            in.focused = key.shift ? count - 1 : 0;
        } else {
            in.focused = (in.focused + (key.shift ? count - 1 : 1)) % count;
        }
        in.focus_visible = true;
        reveal(in, controls[static_cast<std::size_t>(in.focused)].node->bounds);
        r.redraw = true;
        return;
    }
    if (in.focused < 0 || in.focused >= count) return;
    const Control& c = controls[static_cast<std::size_t>(in.focused)];
    // Keys act on the focused control where the user can see it, even after the wheel moved it
    // out of the window.
    reveal(in, c.node->bounds);
    if (!in.focus_visible) {
        in.focus_visible = true;
        r.redraw = true;
    }
    switch (c.element->kind) {
        case ElementKind::Button:
            if (key.key == Key::Space || key.key == Key::Enter) emit(c, 0.0f, r);
            break;
        case ElementKind::Checkbox:
            if (key.key == Key::Space || key.key == Key::Enter) {
                emit(c, c.element->checked ? 0.0f : 1.0f, r);
            }
            break;
        case ElementKind::Slider: {
            const float low = c.element->minimum;
            const float now = std::round(clamp_level(c.element->value, low));
            float next = now;
            switch (key.key) {
                case Key::Left:
                case Key::Down:
                    next = now - 1.0f;
                    break;
                case Key::Right:
                case Key::Up:
                    next = now + 1.0f;
                    break;
                case Key::PageDown:
                    next = now - 10.0f;
                    break;
                case Key::PageUp:
                    next = now + 10.0f;
                    break;
                case Key::Home:
                    next = low;
                    break;
                case Key::End:
                    next = 100.0f;
                    break;
                default:
                    return;
            }
            set_slider(c, std::clamp(next, low, 100.0f), r);
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::vector<Control> collect_controls(const Element& root, const LayoutNode& layout) {
    std::vector<Control> out;
    collect(root, layout, out);
    return out;
}

int control_at(const std::vector<Control>& controls, Point p) {
    for (std::size_t i = controls.size(); i-- > 0;) {
        if (controls[i].node->bounds.contains(p)) return static_cast<int>(i);
    }
    return -1;
}

float slider_value_at(const Rect& bounds, float x, float minimum) {
    const float travel = bounds.width - 2.0f * slider_handle_radius;
    if (travel <= 0.0f) return minimum;
    const float t = (x - bounds.x - slider_handle_radius) / travel;
    return std::round(minimum + std::clamp(t, 0.0f, 1.0f) * (100.0f - minimum));
}

float slider_handle_x(const Rect& bounds, float value, float minimum) {
    const float travel = std::max(0.0f, bounds.width - 2.0f * slider_handle_radius);
    const float span = 100.0f - minimum;
    const float t = span > 0.0f ? (clamp_level(value, minimum) - minimum) / span : 0.0f;
    return bounds.x + slider_handle_radius + travel * t;
}

float Viewport::max_scroll() const {
    return std::max(0.0f, content_height - height);
}

float content_height(const LayoutNode& layout) {
    float bottom = layout.bounds.bottom();
    for (const LayoutNode& child : layout.children)
        bottom = std::max(bottom, content_height(child));
    return bottom;
}

void fit_scroll(Interaction& in, Viewport viewport) {
    in.viewport = viewport;
    scroll_to(in, in.scroll);
}

Point content_point(const Interaction& in, Point window_point) {
    return {window_point.x, window_point.y + in.scroll};
}

int hovered_control(const Interaction& in, const std::vector<Control>& controls) {
    if (!in.pointer) return -1;
    const int under = control_at(controls, content_point(in, *in.pointer));
    if (in.dragging >= 0) return in.dragging;
    if (in.pressed >= 0 && in.pressed != under) return -1;
    return under;
}

void focus_control(Interaction& in, int control, const std::vector<Control>& controls) {
    if (control < 0 || control >= static_cast<int>(controls.size())) return;
    in.focused = control;
    in.focus_visible = true;
    reveal(in, controls[static_cast<std::size_t>(control)].node->bounds);
}

void settle(Interaction& in, std::size_t control_count) {
    const int count = static_cast<int>(control_count);
    if (in.pressed >= count) in.pressed = -1;
    if (in.dragging >= count) in.dragging = -1;
    if (in.focused >= count) {
        in.focused = -1;
        in.focus_visible = false;
    }
}

Reaction handle_event(Interaction& in, const Event& event, const std::vector<Control>& controls) {
    Reaction r;
    const Interaction before = in;
    const int hovered_before = hovered_control(in, controls);
    const int count = static_cast<int>(controls.size());
    auto valid = [count](int i) { return i >= 0 && i < count; };

    if (const auto* moved = std::get_if<PointerMoved>(&event)) {
        in.pointer = moved->position;
        if (valid(in.dragging)) {
            const Control& c = controls[static_cast<std::size_t>(in.dragging)];
            set_slider(c, slider_value_at(c.node->bounds, moved->position.x, c.element->minimum), r);
        }
    } else if (const auto* press = std::get_if<PointerPressed>(&event)) {
        in.pointer = press->position;
        in.focus_visible = false;
        const int under = control_at(controls, content_point(in, press->position));
        if (valid(under)) {
            in.focused = under;
            const Control& c = controls[static_cast<std::size_t>(under)];
            switch (c.element->kind) {
                case ElementKind::Button:
                    in.pressed = under;
                    break;
                case ElementKind::Checkbox:
                    emit(c, c.element->checked ? 0.0f : 1.0f, r);
                    break;
                case ElementKind::Slider:
                    in.dragging = under;
                    set_slider(c, slider_value_at(c.node->bounds, press->position.x, c.element->minimum), r);
                    break;
                default:
                    break;
            }
        }
    } else if (const auto* release = std::get_if<PointerReleased>(&event)) {
        in.pointer = release->position;
        // The release says where the drag ended: the system merges moves on the way, and the
        // last one handled may lie short of it.
        if (valid(in.dragging)) {
            const Control& c = controls[static_cast<std::size_t>(in.dragging)];
            set_slider(c, slider_value_at(c.node->bounds, release->position.x, c.element->minimum), r);
        }
        if (valid(in.pressed) &&
            control_at(controls, content_point(in, release->position)) == in.pressed) {
            emit(controls[static_cast<std::size_t>(in.pressed)], 0.0f, r);
        }
        in.pressed = -1;
        in.dragging = -1;
    } else if (std::holds_alternative<PointerLeft>(event)) {
        // A drag keeps the pointer (the host captures it); otherwise hover ends.
        if (in.dragging < 0) in.pointer.reset();
    } else if (std::holds_alternative<PointerCancelled>(event)) {
        in.pressed = -1;
        in.dragging = -1;
    } else if (const auto* wheel = std::get_if<WheelScrolled>(&event)) {
        if (std::isfinite(wheel->lines)) scroll_to(in, in.scroll - wheel->lines * scroll_line);
    } else if (const auto* key = std::get_if<KeyPressed>(&event)) {
        on_key(in, *key, controls, r);
    }

    const bool state_changed = in.pressed != before.pressed || in.dragging != before.dragging ||
                               in.focused != before.focused ||
                               in.focus_visible != before.focus_visible ||
                               in.scroll != before.scroll;
    r.redraw = r.redraw || state_changed || hovered_control(in, controls) != hovered_before;
    return r;
}

}  // namespace gui
