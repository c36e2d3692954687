#include "gui/layout.h"

#include <algorithm>

namespace gui {

namespace {

enum class Axis : unsigned char { Horizontal, Vertical };

struct Context {
    const TextMeasure& measure;
    float default_text_size;
};

float main_of(Size s, Axis a) {
    return a == Axis::Horizontal ? s.width : s.height;
}
float cross_of(Size s, Axis a) {
    return a == Axis::Horizontal ? s.height : s.width;
}
Size make_size(float main, float cross, Axis a) {
    return a == Axis::Horizontal ? Size{main, cross} : Size{cross, main};
}
Axis other(Axis a) {
    return a == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal;
}

bool is_flex(const Element& e) {
    return e.kind == ElementKind::Column || e.kind == ElementKind::Row;
}
Axis axis_of_flex(const Element& e) {
    return e.kind == ElementKind::Row ? Axis::Horizontal : Axis::Vertical;
}

// How an element sizes itself on one axis. `parent_axis` matters only for a space, whose
// length runs along its parent.
Length length_on(const Element& e, Axis axis, Axis parent_axis) {
    switch (e.kind) {
        case ElementKind::Text:
            return Length::shrink();
        case ElementKind::Button:
            return axis == Axis::Horizontal ? e.box.width.value_or(Length::shrink())
                                            : e.box.height.value_or(Length::shrink());
        case ElementKind::Checkbox:
            return Length::fixed(e.box_size);
        case ElementKind::Slider:
            return axis == Axis::Horizontal ? Length::fill() : Length::fixed(slider_height);
        case ElementKind::Space:
            return axis == parent_axis ? e.space : Length::shrink();
        case ElementKind::Column:
        case ElementKind::Row:
        case ElementKind::Container: {
            const auto& given = axis == Axis::Horizontal ? e.box.width : e.box.height;
            if (given) return *given;
            const Axis own = is_flex(e) ? axis_of_flex(e) : Axis::Vertical;
            for (const Element& child : e.children) {
                if (length_on(child, axis, own).mode == Length::Mode::Fill) return Length::fill();
            }
            return Length::shrink();
        }
    }
    return Length::shrink();
}

// Fill takes the room offered; the other two keep their size even when the room is smaller,
// so content that does not fit runs past the far edge instead of being squeezed.
float resolve(Length l, float content, float max) {
    switch (l.mode) {
        case Length::Mode::Fixed:
            return l.value;
        case Length::Mode::Fill:
            return max;
        case Length::Mode::Shrink:
            return content;
    }
    return content;
}

// The room an element offers its content: all of the limit when it shrinks to its content,
// else the size it will take.
float offered(Length l, float max) {
    return l.mode == Length::Mode::Shrink ? max : resolve(l, 0.0f, max);
}

LayoutNode place(const Element& e, Size max, Axis parent_axis, const Context& cx);

LayoutNode place_text(const Element& e, Size max, const Context& cx) {
    LayoutNode node;
    node.text_size = e.text_options.size > 0.0f ? e.text_options.size : cx.default_text_size;
    if (e.text_options.wrap) {
        node.lines = wrap_lines(e.text, node.text_size, max.width, cx.measure);
    } else {
        node.lines = {e.text};
    }
    float widest = 0.0f;
    for (const auto& line : node.lines) {
        widest = std::max(widest, cx.measure.line_width(line, node.text_size));
    }
    const float height = line_height(node.text_size) * static_cast<float>(node.lines.size());
    node.bounds = {0.0f, 0.0f, widest, height};
    return node;
}

LayoutNode place_button(const Element& e, Size max, const Context& cx) {
    LayoutNode node;
    node.text_size = cx.default_text_size;
    node.lines = {e.text};
    const float content_w =
        cx.measure.line_width(e.text, node.text_size) + e.box.padding.horizontal();
    const float content_h = line_height(node.text_size) + e.box.padding.vertical();
    node.bounds = {0.0f, 0.0f,
                   resolve(length_on(e, Axis::Horizontal, Axis::Vertical), content_w, max.width),
                   resolve(length_on(e, Axis::Vertical, Axis::Vertical), content_h, max.height)};
    return node;
}

float align_offset(Align a, float room, float size) {
    switch (a) {
        case Align::Start:
            return 0.0f;
        case Align::Center:
            return (room - size) / 2.0f;
        case Align::End:
            return room - size;
    }
    return 0.0f;
}

void move_to(LayoutNode& node, float x, float y) {
    node.bounds.x = x;
    node.bounds.y = y;
}

// Columns and rows: one algorithm along `axis`.
LayoutNode place_flex(const Element& e, Size max, Axis parent_axis, const Context& cx) {
    const Axis axis = axis_of_flex(e);
    const Axis cross_axis = other(axis);
    const Padding& pad = e.box.padding;
    const float pad_main = axis == Axis::Horizontal ? pad.horizontal() : pad.vertical();
    const float pad_cross = axis == Axis::Horizontal ? pad.vertical() : pad.horizontal();
    const float pad_main_start = axis == Axis::Horizontal ? pad.left : pad.top;
    const float pad_cross_start = axis == Axis::Horizontal ? pad.top : pad.left;

    const Length own_main = length_on(e, axis, parent_axis);
    const Length own_cross = length_on(e, cross_axis, parent_axis);
    const float room_main = std::max(0.0f, offered(own_main, main_of(max, axis)) - pad_main);
    const float room_cross = std::max(0.0f, offered(own_cross, cross_of(max, axis)) - pad_cross);

    const std::size_t n = e.children.size();
    const float spacing_total = n > 1 ? e.box.spacing * static_cast<float>(n - 1) : 0.0f;
    float available = std::max(0.0f, room_main - spacing_total);

    LayoutNode node;
    node.children.resize(n);
    float cross_content = 0.0f;
    int fill_count = 0;

    // First the children of their own size, in order, each offered what is left.
    for (std::size_t i = 0; i < n; ++i) {
        const Element& child = e.children[i];
        if (length_on(child, axis, axis).mode == Length::Mode::Fill) {
            ++fill_count;
            continue;
        }
        node.children[i] = place(child, make_size(available, room_cross, axis), axis, cx);
        const Size s{node.children[i].bounds.width, node.children[i].bounds.height};
        available = std::max(0.0f, available - main_of(s, axis));
        if (length_on(child, cross_axis, axis).mode != Length::Mode::Fill) {
            cross_content = std::max(cross_content, cross_of(s, axis));
        }
    }
    // Then the fill children share what remains equally.
    if (fill_count > 0) {
        const float share = available / static_cast<float>(fill_count);
        for (std::size_t i = 0; i < n; ++i) {
            const Element& child = e.children[i];
            if (length_on(child, axis, axis).mode != Length::Mode::Fill) continue;
            node.children[i] = place(child, make_size(share, room_cross, axis), axis, cx);
            const Size s{node.children[i].bounds.width, node.children[i].bounds.height};
            if (length_on(child, cross_axis, axis).mode != Length::Mode::Fill) {
                cross_content = std::max(cross_content, cross_of(s, axis));
            }
        }
    }

    const float cross = resolve(own_cross, cross_content + pad_cross, cross_of(max, axis));
    const float inner_cross = std::max(0.0f, cross - pad_cross);
    // Children that fill the cross axis take the line's final thickness.
    for (std::size_t i = 0; i < n; ++i) {
        const Element& child = e.children[i];
        if (length_on(child, cross_axis, axis).mode != Length::Mode::Fill) continue;
        const Size s{node.children[i].bounds.width, node.children[i].bounds.height};
        if (cross_of(s, axis) == inner_cross) continue;
        node.children[i] = place(child, make_size(main_of(s, axis), inner_cross, axis), axis, cx);
    }

    const Align align = axis == Axis::Vertical ? e.box.align_x : e.box.align_y;
    float cursor = pad_main_start;
    for (std::size_t i = 0; i < n; ++i) {
        LayoutNode& child = node.children[i];
        const Size s{child.bounds.width, child.bounds.height};
        const float c = pad_cross_start + align_offset(align, inner_cross, cross_of(s, axis));
        if (axis == Axis::Vertical) {
            move_to(child, c, cursor);
        } else {
            move_to(child, cursor, c);
        }
        cursor += main_of(s, axis) + (i + 1 < n ? e.box.spacing : 0.0f);
    }
    const float content_main = cursor - pad_main_start + pad_main;
    const float main = resolve(own_main, content_main, main_of(max, axis));
    const Size size = make_size(main, cross, axis);
    node.bounds = {0.0f, 0.0f, size.width, size.height};
    return node;
}

LayoutNode place_container(const Element& e, Size max, Axis parent_axis, const Context& cx) {
    const Padding& pad = e.box.padding;
    const Length own_w = length_on(e, Axis::Horizontal, parent_axis);
    const Length own_h = length_on(e, Axis::Vertical, parent_axis);
    const Size room{std::max(0.0f, offered(own_w, max.width) - pad.horizontal()),
                    std::max(0.0f, offered(own_h, max.height) - pad.vertical())};
    LayoutNode node;
    if (e.children.empty()) {
        node.bounds = {0.0f, 0.0f, resolve(own_w, pad.horizontal(), max.width),
                       resolve(own_h, pad.vertical(), max.height)};
        return node;
    }
    node.children.push_back(place(e.children.front(), room, Axis::Vertical, cx));
    LayoutNode& child = node.children.front();
    const float width = resolve(own_w, child.bounds.width + pad.horizontal(), max.width);
    const float height = resolve(own_h, child.bounds.height + pad.vertical(), max.height);
    const float inner_w = std::max(0.0f, width - pad.horizontal());
    const float inner_h = std::max(0.0f, height - pad.vertical());
    move_to(child, pad.left + align_offset(e.box.align_x, inner_w, child.bounds.width),
            pad.top + align_offset(e.box.align_y, inner_h, child.bounds.height));
    node.bounds = {0.0f, 0.0f, width, height};
    return node;
}

LayoutNode place(const Element& e, Size max, Axis parent_axis, const Context& cx) {
    max.width = std::max(0.0f, max.width);
    max.height = std::max(0.0f, max.height);
    switch (e.kind) {
        case ElementKind::Column:
        case ElementKind::Row:
            return place_flex(e, max, parent_axis, cx);
        case ElementKind::Container:
            return place_container(e, max, parent_axis, cx);
        case ElementKind::Text:
            return place_text(e, max, cx);
        case ElementKind::Button:
            return place_button(e, max, cx);
        case ElementKind::Checkbox:
        case ElementKind::Slider:
        case ElementKind::Space: {
            LayoutNode node;
            node.bounds = {0.0f, 0.0f,
                           resolve(length_on(e, Axis::Horizontal, parent_axis), 0.0f, max.width),
                           resolve(length_on(e, Axis::Vertical, parent_axis), 0.0f, max.height)};
            return node;
        }
    }
    return {};
}

// Children are placed relative to their parent; this makes every rectangle absolute.
void make_absolute(LayoutNode& node, float dx, float dy) {
    node.bounds.x += dx;
    node.bounds.y += dy;
    for (LayoutNode& child : node.children) make_absolute(child, node.bounds.x, node.bounds.y);
}

}  // namespace

LayoutNode layout_at(const Element& element, Size room, Point origin, const TextMeasure& measure,
                     float default_text_size) {
    const Context cx{measure, default_text_size};
    LayoutNode node = place(element, room, Axis::Vertical, cx);
    make_absolute(node, origin.x, origin.y);
    return node;
}

LayoutNode layout(const Element& root, Size window, const TextMeasure& measure,
                  float default_text_size) {
    return layout_at(root, window, {0.0f, 0.0f}, measure, default_text_size);
}

}  // namespace gui
