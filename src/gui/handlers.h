#pragma once
// The typed front door to the controls. A view builds its tree of plain elements; each control
// made here gets a place in the table, which holds the function that turns the user's action
// into the application's message. The toolkit's input works on activations (a place and a
// value) and never sees a message; the table of the same build turns them into messages of
// one type, which the compiler checks for every control of the view.

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/element.h"

namespace gui {

template <typename Message>
class Handlers {
  public:
    Element button(std::string label, ButtonStyle style, Message on_press,
                   std::optional<Length> width = std::nullopt) {
        return add(gui::button(std::move(label), style, width),
                   [m = std::move(on_press)](float) { return m; });
    }

    // `on_toggle` takes the box's new state.
    template <typename Function>
    requires std::convertible_to<std::invoke_result_t<const Function&, bool>, Message> Element
    checkbox(bool checked, float box_size, Function on_toggle) {
        return add(gui::checkbox(checked, box_size),
                   [f = std::move(on_toggle)](float v) -> Message { return f(v != 0.0f); });
    }

    // `on_change` takes the slider's new level. The range is `minimum`..100; `mark`, when
    // given, is drawn on the rail.
    template <typename Function>
    requires std::convertible_to<std::invoke_result_t<const Function&, float>, Message> Element
    slider(float value, Function on_change, float minimum = 0.0f,
           std::optional<float> mark = std::nullopt) {
        return add(gui::slider(value, minimum, mark),
                   [f = std::move(on_change)](float v) -> Message { return f(v); });
    }

    // The message for a control of this table; none for an activation that names no place in
    // it (a control made with another table).
    [[nodiscard]] std::optional<Message> message(const Activation& activation) const {
        if (activation.handler < 0 || static_cast<std::size_t>(activation.handler) >= table_.size())
            return std::nullopt;
        return table_[static_cast<std::size_t>(activation.handler)](activation.value);
    }

    [[nodiscard]] std::size_t size() const { return table_.size(); }

  private:
    Element add(Element control, std::function<Message(float)> handler) {
        control.handler = static_cast<int>(table_.size());
        table_.push_back(std::move(handler));
        return control;
    }

    std::vector<std::function<Message(float)>> table_;
};

// What a view returns: the tree, and the handlers of its controls.
template <typename Message>
struct View {
    Element root;
    Handlers<Message> handlers;
};

}  // namespace gui
