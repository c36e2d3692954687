#include "ui/panel_window.h"

namespace {

int find_first_slider(const gui::Element& e, int& seen) {
    if (e.interactive()) {
        if (e.kind == gui::ElementKind::Slider) return seen;
        ++seen;
    }
    for (const gui::Element& child : e.children) {
        if (const int found = find_first_slider(child, seen); found >= 0) return found;
    }
    return -1;
}

}  // namespace

int first_slider(const gui::Element& root) {
    int seen = 0;
    return find_first_slider(root, seen);
}
