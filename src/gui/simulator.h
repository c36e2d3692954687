#pragma once
// A headless driver: runs a view without a window, finds controls by their label, acts on
// them through the same input path as the real window, and collects the messages they emit.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/handlers.h"
#include "gui/input.h"
#include "gui/layout.h"
#include "gui/paint.h"

namespace gui {

// What the driver does without knowing the application's message type; `Simulator` below
// adds it.
class SimulatorCore {
  public:
    virtual ~SimulatorCore() = default;
    SimulatorCore(const SimulatorCore&) = delete;  // controls point into the tree it holds
    SimulatorCore& operator=(const SimulatorCore&) = delete;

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

  protected:
    // Builds nothing yet: the derived driver calls `rebuild` once it is ready to build.
    SimulatorCore(Size window, const TextMeasure& measure, float default_text_size);
    // The view, built again.
    [[nodiscard]] virtual Element build() = 0;
    // A control of the last build was acted on.
    virtual void activate(const Activation& activation) = 0;

  private:
    // The window point of a content point, or throws when the window does not show it.
    [[nodiscard]] Point visible(Point content, std::string_view label) const;

    Size window_;
    const TextMeasure& measure_;
    float default_text_size_;
    Element root_;
    LayoutNode layout_;
    std::vector<Control> controls_;
    Interaction interaction_;
};

template <typename Message>
class Simulator final : public SimulatorCore {
  public:
    using ViewFunction = std::function<View<Message>()>;
    using Update = std::function<void(const Message&)>;

    // `update` is called with every message as it is emitted, before the view is built again.
    Simulator(ViewFunction view, Update update, Size window, const TextMeasure& measure,
              float default_text_size)
        : SimulatorCore(window, measure, default_text_size),
          view_(std::move(view)),
          update_(std::move(update)) {
        rebuild();
    }

    [[nodiscard]] const std::vector<Message>& messages() const { return messages_; }
    void clear_messages() { messages_.clear(); }

  private:
    Element build() override {
        View<Message> built = view_();
        handlers_ = std::move(built.handlers);
        return std::move(built.root);
    }

    void activate(const Activation& activation) override {
        std::optional<Message> message = handlers_.message(activation);
        if (!message) return;
        messages_.push_back(*message);
        if (update_) update_(*message);
    }

    ViewFunction view_;
    Update update_;
    Handlers<Message> handlers_;
    std::vector<Message> messages_;
};

// Whether a text matches a label, where "{}" in the label stands for any run of characters.
[[nodiscard]] bool label_matches(std::string_view label, std::string_view text);

// The index (in `controls`) of the control for a label, found as `Simulator::find` does; -1
// when there is none.
[[nodiscard]] int find_control(const Element& root, const LayoutNode& layout,
                               const std::vector<Control>& controls, std::string_view label);

}  // namespace gui
