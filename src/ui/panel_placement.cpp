#include "ui/panel_placement.h"

#include <algorithm>
#include <cmath>

namespace {

int scaled(float logical, float scale) {
    return static_cast<int>(std::lround(logical * scale));
}

// The start of a span `length` long centred on `centre`, kept within [low, high).
int centred_within(int centre, int length, int low, int high) {
    const int start = centre - length / 2;
    return std::max(low, std::min(start, high - length));
}

}  // namespace

ScreenRect place_panel(const PanelPlacementInput& input) {
    const ScreenRect& work = input.work_area;
    const float scale = input.scale > 0.0f ? input.scale : 1.0f;
    const int width = std::clamp(scaled(input.width, scale), 0, std::max(0, width_of(work)));
    const int height = std::clamp(scaled(input.height, scale), 0, std::max(0, height_of(work)));
    // Never more margin than the room the panel leaves.
    const int margin_x = std::min(scaled(panel_margin, scale), (width_of(work) - width) / 2);
    const int margin_y = std::min(scaled(panel_margin, scale), (height_of(work) - height) / 2);

    // What the panel is centred on: the icon's middle, else the pointer.
    ScreenPoint centre = input.anchor.pointer;
    if (input.anchor.icon && !input.anchor.icon->empty()) {
        const ScreenRect& icon = *input.anchor.icon;
        centre = {icon.left + width_of(icon) / 2, icon.top + height_of(icon) / 2};
    }

    TaskbarEdge edge = TaskbarEdge::Bottom;
    if (input.taskbar) {
        edge = *input.taskbar;
    } else if (centre.y - height < work.top) {
        edge = TaskbarEdge::Top;  // no room above the pointer: open below it
    }

    ScreenRect r;
    switch (edge) {
        case TaskbarEdge::Bottom:
        case TaskbarEdge::Top: {
            r.left = centred_within(centre.x, width, work.left + margin_x, work.right - margin_x);
            if (!input.taskbar) {
                // Beside the pointer, as close as the work area lets it be.
                r.top = edge == TaskbarEdge::Bottom ? centre.y - height : centre.y;
                r.top = std::clamp(r.top, work.top + margin_y, work.bottom - margin_y - height);
            } else {
                r.top = edge == TaskbarEdge::Bottom ? work.bottom - margin_y - height
                                                    : work.top + margin_y;
            }
            break;
        }
        case TaskbarEdge::Left:
        case TaskbarEdge::Right:
            r.top = centred_within(centre.y, height, work.top + margin_y, work.bottom - margin_y);
            r.left =
                edge == TaskbarEdge::Right ? work.right - margin_x - width : work.left + margin_x;
            break;
    }
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}
