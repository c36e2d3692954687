#include "gui/accessibility.h"

#include <algorithm>
#include <cmath>

#include "base/decimal.h"
#include "base/utf.h"

namespace gui {

namespace {

// Characters that draw a picture rather than spell a word: symbols and dingbats, emoji, and
// what joins or restyles them.
bool pictograph(char32_t c) {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D ||
           c == 0x20E3;
}

std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Every text of a tree, in reading order, one after the other.
void collect_text(const Element& e, std::string& out) {
    if (e.kind == ElementKind::Text && !e.text.empty()) {
        if (!out.empty()) out += ' ';
        out += e.text;
    }
    for (const Element& child : e.children) collect_text(child, out);
}

// The text nearest a control among its siblings: looked for first on the side where the
// control's text sits, then on the other.
const Element* text_beside(const std::vector<Element>& siblings, std::size_t at, bool after_first) {
    auto find_after = [&]() -> const Element* {
        for (std::size_t i = at + 1; i < siblings.size(); ++i) {
            if (siblings[i].kind == ElementKind::Text) return &siblings[i];
        }
        return nullptr;
    };
    auto find_before = [&]() -> const Element* {
        for (std::size_t i = at; i-- > 0;) {
            if (siblings[i].kind == ElementKind::Text) return &siblings[i];
        }
        return nullptr;
    };
    const Element* first = after_first ? find_after() : find_before();
    return first ? first : (after_first ? find_before() : find_after());
}

std::string name_of(const Element& e, const Element* parent, std::size_t at) {
    if (!e.name.empty()) return e.name;
    if (e.kind == ElementKind::Button || !parent) return spoken_text(e.text);
    const Element* beside = text_beside(parent->children, at, e.kind == ElementKind::Checkbox);
    return beside ? spoken_text(beside->text) : std::string();
}

AccessibleRole role_of(const Element& e) {
    switch (e.kind) {
        case ElementKind::Checkbox:
            return AccessibleRole::CheckBox;
        case ElementKind::Slider:
            return AccessibleRole::Slider;
        default:
            break;
    }
    switch (e.choice) {
        case Choice::Tab:
            return AccessibleRole::TabItem;
        case Choice::Option:
            return AccessibleRole::RadioButton;
        case Choice::None:
            break;
    }
    return AccessibleRole::Button;
}

struct Describer {
    std::vector<AccessibleControl>& out;
    std::vector<std::size_t> path;

    void visit(const Element& e, const LayoutNode& node, const Element* parent, std::size_t at) {
        if (e.interactive()) out.push_back(describe(e, node, parent, at));
        const std::size_t n = std::min(e.children.size(), node.children.size());
        for (std::size_t i = 0; i < n; ++i) {
            path.push_back(i);
            visit(e.children[i], node.children[i], &e, i);
            path.pop_back();
        }
    }

    AccessibleControl describe(const Element& e, const LayoutNode& node, const Element* parent,
                               std::size_t at) const {
        AccessibleControl c;
        c.role = role_of(e);
        c.name = name_of(e, parent, at);
        if (e.tooltip) {
            std::string tip;
            collect_text(*e.tooltip, tip);
            c.help = spoken_text(tip);
        }
        c.bounds = node.bounds;
        c.checked = e.kind == ElementKind::Checkbox && e.checked;
        c.value = e.kind == ElementKind::Slider ? e.value : 0.0f;
        c.minimum = e.kind == ElementKind::Slider ? e.minimum : 0.0f;
        if (e.kind == ElementKind::Button && e.choice != Choice::None) {
            c.selected = e.selected;
            // The group: the siblings that are choices of the same kind.
            if (parent) {
                for (std::size_t i = 0; i < parent->children.size(); ++i) {
                    const Element& s = parent->children[i];
                    if (s.kind != ElementKind::Button || s.choice != e.choice) continue;
                    ++c.size_of_set;
                    if (i <= at) ++c.position_in_set;
                }
            } else {
                c.position_in_set = c.size_of_set = 1;
            }
        }
        c.path = path;
        return c;
    }
};

}  // namespace

std::vector<AccessibleControl> describe_controls(const Element& root, const LayoutNode& layout) {
    std::vector<AccessibleControl> out;
    Describer{out, {}}.visit(root, layout, nullptr, 0);
    return out;
}

std::string spoken_text(std::string_view label) {
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < label.size();) {
        const std::size_t n =
            std::min(sequence_length(static_cast<unsigned char>(label[i])), label.size() - i);
        const std::string_view bytes = label.substr(i, n);
        i += n;
        const std::u32string decoded = decode_utf8(bytes);
        const char32_t c = decoded.empty() ? U'\uFFFD' : decoded.front();
        if (pictograph(c)) continue;
        if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\u00A0') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += bytes;
    }
    // A label of pictographs only is still read, as it is.
    return out.empty() ? std::string(label) : out;
}

std::string level_text(float value, float minimum) {
    long long whole = static_cast<long long>(minimum);
    if (value > minimum) {  // below the range and NaN read as its minimum
        const double truncated = std::trunc(static_cast<double>(value));
        whole =
            truncated >= 9.0e18 ? 9'000'000'000'000'000'000LL : static_cast<long long>(truncated);
    }
    return std::to_string(whole) + " %";
}

std::optional<float> requested_level(double value, double minimum) {
    if (!std::isfinite(value) || value < minimum || value > slider_maximum) {
        return std::nullopt;
    }
    return static_cast<float>(std::round(value));
}

std::optional<float> requested_level(std::string_view text, double minimum) {
    auto is_space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.back() == '%') text.remove_suffix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    const std::optional<double> value = read_double(text);
    if (!value) return std::nullopt;
    return requested_level(*value, minimum);
}

bool same_structure(const std::vector<AccessibleControl>& a,
                    const std::vector<AccessibleControl>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].role != b[i].role || a[i].path != b[i].path) return false;
    }
    return true;
}

AccessibleChanges compare(const AccessibleState& before, const AccessibleState& after) {
    AccessibleChanges changes;
    changes.structure = !same_structure(before.controls, after.controls);
    const int count = static_cast<int>(after.controls.size());
    if (after.focused >= 0 && after.focused < count &&
        (changes.structure || after.focused != before.focused)) {
        changes.focus = after.focused;
    }
    if (changes.structure) return changes;
    for (int i = 0; i < count; ++i) {
        const AccessibleControl& was = before.controls[static_cast<std::size_t>(i)];
        const AccessibleControl& now = after.controls[static_cast<std::size_t>(i)];
        auto changed = [&](AccessibleProperty p) { changes.properties.push_back({i, p}); };
        if (was.name != now.name) changed(AccessibleProperty::Name);
        if (was.value != now.value) changed(AccessibleProperty::Value);
        if (was.checked != now.checked) changed(AccessibleProperty::ToggleState);
        if (was.selected != now.selected) changed(AccessibleProperty::Selected);
    }
    return changes;
}

}  // namespace gui
