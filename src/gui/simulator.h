#pragma once
// A headless driver: runs a view without a window, finds controls by their label, acts on
// them through the same input path as the real window, and collects the messages they emit.

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/input.h"
#include "gui/layout.h"
#include "gui/paint.h"

namespace gui {

class Simulator {
  public:
    using View = std::function<Element()>;
    using Update = std::function<void(const std::any&)>;

    // `update` is called with every message as it is emitted, before the view is built again.
    Simulator(View view, Update update, Size window, const TextMeasure& measure,
              float default_text_size);
    Simulator(const Simulator&) = delete;  // controls point into the tree it holds
    Simulator& operator=(const Simulator&) = delete;

    // The control for a label: a button with that label, else the control beside a text that
    // reads so (a slider under its value label, a checkbox before its text). A label with "{}"
    // matches any value in its place. Throws std::runtime_error when there is none.
    [[nodiscard]] int find(std::string_view label) const;
    // A text that reads so (same matching as `find`), or throws.
    [[nodiscard]] const LayoutNode& text_node(std::string_view label) const;
    [[nodiscard]] bool has_text(std::string_view label) const;

    // Where the control is in the window, after the scroll (its layout rectangle is where it
    // is in the content).
    [[nodiscard]] Rect on_screen(std::string_view label) const;

    // These act where the user sees the control, as a user would: they throw
    // std::runtime_error when the point to act on is outside the window (scroll first).
    // Moves the pointer to the control's centre, presses and releases.
    void click(std::string_view label);
    // Presses on the slider where `value` lies, moves along it to `to`, and releases.
    void drag(std::string_view label, float value, float to);
    void hover(std::string_view label);

    // Events carry window coordinates.
    void send(const Event& event);

    // Builds again from the view (after the state changed behind the driver's back).
    void rebuild();

    [[nodiscard]] const Element& root() const { return root_; }
    [[nodiscard]] const LayoutNode& layout() const { return layout_; }
    [[nodiscard]] const std::vector<Control>& controls() const { return controls_; }
    [[nodiscard]] const Interaction& interaction() const { return interaction_; }
    [[nodiscard]] const Control& control(std::string_view label) const;
    [[nodiscard]] DrawList frame(const Theme& theme) const;

    [[nodiscard]] const std::vector<std::any>& messages() const { return messages_; }
    template <typename Message>
    [[nodiscard]] std::vector<Message> messages_as() const {
        std::vector<Message> out;
        for (const auto& m : messages_) out.push_back(std::any_cast<Message>(m));
        return out;
    }
    void clear_messages() { messages_.clear(); }

  private:
    // The window point of a content point, or throws when the window does not show it.
    [[nodiscard]] Point visible(Point content, std::string_view label) const;

    View view_;
    Update update_;
    Size window_;
    const TextMeasure& measure_;
    float default_text_size_;
    Element root_;
    LayoutNode layout_;
    std::vector<Control> controls_;
    Interaction interaction_;
    std::vector<std::any> messages_;
};

// Whether a text matches a label, where "{}" in the label stands for any run of characters.
[[nodiscard]] bool label_matches(std::string_view label, std::string_view text);

// The index (in `controls`) of the control for a label, found as `Simulator::find` does; -1
// when there is none.
[[nodiscard]] int find_control(const Element& root, const LayoutNode& layout,
                               const std::vector<Control>& controls, std::string_view label);

}  // namespace gui
