#include "gui/paint.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace gui {

namespace {

struct Painter {
    const Theme& theme;
    const Interaction& interaction;
    int hovered;
    DrawList& out;
    int next_control = 0;

    // An edge, when the theme gives the role one.
    void outline(const Rect& r, Color color) {
        if (color.a != 0) out.push_back(StrokeRect{r, color, 1.0f, theme.corner_radius});
    }

    void text_lines(const LayoutNode& node, Color color, TextAlign align, const Rect& area) {
        const float lh = line_height(node.text_size);
        for (std::size_t i = 0; i < node.lines.size(); ++i) {
            out.push_back(TextLine{{area.x, area.y + lh * static_cast<float>(i), area.width, lh},
                                   node.lines[i],
                                   node.text_size,
                                   color,
                                   align});
        }
    }

    void button(const Element& e, const LayoutNode& node, int index) {
        const ButtonColors& colors =
            e.button_style == ButtonStyle::Primary ? theme.primary : theme.secondary;
        // Pressed looks like normal: the hover shade shows only while the button is not held.
        const bool hover = index == hovered && interaction.pressed != index;
        out.push_back(
            FillRect{node.bounds, hover ? colors.hover : colors.base, theme.corner_radius});
        outline(node.bounds, hover ? colors.hover_border : colors.border);
        const Padding& p = e.box.padding;
        const Rect inner{node.bounds.x + p.left, node.bounds.y + p.top,
                         std::max(0.0f, node.bounds.width - p.horizontal()),
                         std::max(0.0f, node.bounds.height - p.vertical())};
        text_lines(node, colors.text, TextAlign::Center, inner);
    }

    void checkbox(const Element& e, const LayoutNode& node, int index) {
        const Rect& b = node.bounds;
        const bool hover = index == hovered;
        if (e.checked) {
            out.push_back(
                FillRect{b, hover ? theme.accent_hover : theme.accent, theme.corner_radius});
            const float s = b.width;
            out.push_back(Polyline{{{b.x + s * 0.22f, b.y + s * 0.52f},
                                    {b.x + s * 0.42f, b.y + s * 0.72f},
                                    {b.x + s * 0.78f, b.y + s * 0.30f}},
                                   theme.on_accent,
                                   std::max(2.0f, s / 8.0f)});
        } else {
            out.push_back(FillRect{b, theme.control, theme.corner_radius});
            out.push_back(StrokeRect{b, hover ? theme.accent : theme.control_border, 1.0f,
                                     theme.corner_radius});
        }
    }

    void slider(const Element& e, const LayoutNode& node, int index) {
        const Rect& b = node.bounds;
        const float rail_h = 4.0f;
        const float cy = b.y + b.height / 2.0f;
        const float hx = slider_handle_x(b, e.value, e.minimum);
        out.push_back(
            FillRect{{b.x, cy - rail_h / 2.0f, b.width, rail_h}, theme.rail, rail_h / 2.0f});
        if (e.mark) {
            // A tick across the rail where one part of the range ends.
            const float mx = slider_handle_x(b, *e.mark, e.minimum);
            const float tick_h = rail_h * 3.0f;
            out.push_back(FillRect{{mx - 1.0f, cy - tick_h / 2.0f, 2.0f, tick_h}, theme.control_border, 0.0f});
        }
        out.push_back(
            FillRect{{b.x, cy - rail_h / 2.0f, hx - b.x, rail_h}, theme.accent, rail_h / 2.0f});
        const bool active = index == hovered || interaction.dragging == index;
        out.push_back(
            FillCircle{{hx, cy}, slider_handle_radius, active ? theme.accent_hover : theme.accent});
    }

    void element(const Element& e, const LayoutNode& node, Color text_color) {
        switch (e.kind) {
            case ElementKind::Container:
                if (e.box.style == BoxStyle::Rounded) {
                    out.push_back(FillRect{node.bounds, theme.weak, theme.corner_radius});
                    outline(node.bounds, theme.box_border);
                    text_color = theme.on_weak;
                }
                break;
            case ElementKind::Text:
                text_lines(
                    node,
                    theme.forced_colors ? text_color : e.text_options.color.value_or(text_color),
                    TextAlign::Left, node.bounds);
                break;
            case ElementKind::Button:
                button(e, node, next_control++);
                break;
            case ElementKind::Checkbox:
                checkbox(e, node, next_control++);
                break;
            case ElementKind::Slider:
                slider(e, node, next_control++);
                break;
            default:
                break;
        }
        const std::size_t n = std::min(e.children.size(), node.children.size());
        for (std::size_t i = 0; i < n; ++i) element(e.children[i], node.children[i], text_color);
    }
};

void move_up(DrawOp& op, float dy) {
    std::visit(
        [dy](auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, FillCircle>) {
                o.center.y -= dy;
            } else if constexpr (std::is_same_v<T, Polyline>) {
                for (Point& p : o.points) p.y -= dy;
            } else {
                o.rect.y -= dy;
            }
        },
        op);
}

}  // namespace

std::optional<Rect> scroll_indicator(const Interaction& interaction, Size window) {
    const Viewport& v = interaction.viewport;
    const float max = v.max_scroll();
    if (max <= 0.0f || v.content_height <= 0.0f) return std::nullopt;
    const float track = std::max(0.0f, window.height - 2.0f * scroll_indicator_inset);
    const float length =
        std::min(track, std::max(scroll_indicator_min_length, track * v.height / v.content_height));
    const float along = std::clamp(interaction.scroll / max, 0.0f, 1.0f) * (track - length);
    return Rect{window.width - scroll_indicator_inset - scroll_indicator_width,
                scroll_indicator_inset + along, scroll_indicator_width, length};
}

LayoutNode layout_tooltip(const Element& tip, const Rect& target, Size window,
                          const TextMeasure& measure, float default_text_size) {
    const LayoutNode measured = layout_at(tip, window, {0.0f, 0.0f}, measure, default_text_size);
    const float w = measured.bounds.width;
    const float h = measured.bounds.height;
    const float x =
        std::clamp(target.center().x - w / 2.0f, 0.0f, std::max(0.0f, window.width - w));
    const float y = std::clamp(target.y - h, 0.0f, std::max(0.0f, window.height - h));
    return layout_at(tip, window, {x, y}, measure, default_text_size);
}

DrawList paint(const Element& root, const LayoutNode& layout, const Interaction& interaction,
               const Theme& theme, Size window, const TextMeasure& measure) {
    DrawList out;
    out.reserve(96);
    out.push_back(FillRect{{0.0f, 0.0f, window.width, window.height}, theme.background, 0.0f});
    const std::vector<Control> controls = collect_controls(root, layout);
    const int hovered = hovered_control(interaction, controls);
    Painter painter{theme, interaction, hovered, out};
    painter.element(root, layout, theme.text);

    const int focused = interaction.focused;
    if (interaction.focus_visible && focused >= 0 && focused < static_cast<int>(controls.size())) {
        const Rect ring = controls[static_cast<std::size_t>(focused)].node->bounds.inflated(2.0f);
        out.push_back(StrokeRect{ring, theme.focus_ring, 2.0f, theme.corner_radius + 2.0f});
    }
    // Everything so far but the background was placed in content coordinates.
    if (interaction.scroll != 0.0f) {
        for (std::size_t i = 1; i < out.size(); ++i) move_up(out[i], interaction.scroll);
    }
    if (const auto bar = scroll_indicator(interaction, window)) {
        out.push_back(FillRect{*bar, theme.scroll_indicator, scroll_indicator_width / 2.0f});
    }

    if (hovered >= 0 && interaction.pointer &&
        control_at(controls, content_point(interaction, *interaction.pointer)) == hovered) {
        const Control& c = controls[static_cast<std::size_t>(hovered)];
        if (c.element->tooltip) {
            // Placed by where the user sees the control, so that it stays inside the window.
            Rect target = c.node->bounds;
            target.y -= interaction.scroll;
            const LayoutNode tip = layout_tooltip(*c.element->tooltip, target, window, measure,
                                                  theme.default_text_size);
            painter.element(*c.element->tooltip, tip, theme.text);
        }
    }
    return out;
}

}  // namespace gui
