// The real window as assistive technology meets it. Wine's UI Automation client reads the tree
// a screen reader reads (names, types, help, places, states, focus); what a client does through
// a control pattern goes to the window's providers themselves (Wine's client cannot hand
// patterns out) and acts as a click or key would.
#include "support/hosted_main_window.h"
#include "support/uia_client.h"

#include "base/utf.h"

using namespace std::chrono_literals;

namespace {

using gui::uia::iid_invoke_provider;
using gui::uia::iid_range_value_provider;
using gui::uia::iid_selection_item_provider;
using gui::uia::iid_toggle_provider;
using gui::uia::iid_value_provider;

struct AccessibilityTest : HostedMainWindow {
    UiaClient uia;

    void open(AppState state) {
        HostedMainWindow::open(std::move(state));
        ASSERT_TRUE(uia.loaded());
        providers = std::make_unique<WindowProviders>(window->automation_provider());
        ASSERT_TRUE(providers->valid());
    }

    [[nodiscard]] UiaClient::Node root() const { return uia.from_window(hwnd()); }

    [[nodiscard]] UiaClient::Node control(const wchar_t* name) const {
        UiaClient::Node found = uia.find(root(), name);
        EXPECT_TRUE(found) << "no control named " << to_utf8(name);
        return found;
    }

    // The names of the window's children, in order, with their control types.
    [[nodiscard]] std::vector<std::pair<std::wstring, int>> tree() const {
        std::vector<std::pair<std::wstring, int>> out;
        for (const auto& child : uia.children(root())) {
            out.emplace_back(uia.text(child, UIA_NamePropertyId).value_or(L"?"),
                             uia.integer(child, UIA_ControlTypePropertyId).value_or(0));
        }
        return out;
    }

    // The patterns a control offers, of those the window's controls use.
    [[nodiscard]] std::vector<const char*> patterns(const wchar_t* name) const {
        const auto c = providers->control(name);
        std::vector<const char*> out;
        if (providers->pattern<IUnknown>(c.Get(), UIA_InvokePatternId, iid_invoke_provider)) {
            out.push_back("invoke");
        }
        if (providers->pattern<IUnknown>(c.Get(), UIA_TogglePatternId, iid_toggle_provider)) {
            out.push_back("toggle");
        }
        if (providers->pattern<IUnknown>(c.Get(), UIA_SelectionItemPatternId,
                                         iid_selection_item_provider)) {
            out.push_back("selection item");
        }
        if (providers->pattern<IUnknown>(c.Get(), UIA_RangeValuePatternId,
                                         iid_range_value_provider)) {
            out.push_back("range value");
        }
        if (providers->pattern<IUnknown>(c.Get(), UIA_ValuePatternId, iid_value_provider)) {
            out.push_back("value");
        }
        return out;
    }

    std::unique_ptr<WindowProviders> providers;
};

using Patterns = std::vector<const char*>;

}  // namespace

TEST_F(AccessibilityTest, ReadsEveryControlOfThePage) {
    AppState s = on_page(Page::Overlay);
    s.settings.minimize_to_tray = true;
    s.settings.overlay_opacity = 40;
    open(std::move(s));
    const std::vector<std::pair<std::wstring, int>> expected = {
        {L"Minimize to Tray", uia_check_box},
        {L"Start with Windows", uia_check_box},
        {L"Quit App", uia_button},
        {L"Overlay", uia_tab_item},
        {L"DDC/CI", uia_tab_item},
        {L"Manual", uia_radio_button},
        {L"Auto", uia_radio_button},
        {L"Opacity", uia_slider},
        {L"Enable Blue Light Filter", uia_check_box},
        {L"Warmth Intensity", uia_slider},
        {L"Shortcuts", uia_button},
        {L"Schedule", uia_button},
        {L"Donate", uia_button},
    };
    EXPECT_EQ(tree(), expected);

    const auto donate = control(L"Donate");
    EXPECT_EQ(uia.text(donate, UIA_HelpTextPropertyId), L"Support me through Ko-fi");
    EXPECT_EQ(uia.flag(donate, UIA_IsEnabledPropertyId), true);
    EXPECT_EQ(uia.flag(donate, UIA_IsOffscreenPropertyId), false);

    EXPECT_EQ(uia.integer(control(L"Auto"), UIA_PositionInSetPropertyId), 2);
    EXPECT_EQ(uia.integer(control(L"Auto"), UIA_SizeOfSetPropertyId), 2);

    // What Wine's client cannot read yet, from the providers.
    EXPECT_EQ(providers->text(L"Opacity", UIA_ValueValuePropertyId), L"40 %");
    EXPECT_EQ(providers->number(L"Opacity", UIA_RangeValueValuePropertyId), 40.0);
    EXPECT_EQ(providers->integer(L"Minimize to Tray", UIA_ToggleToggleStatePropertyId), 1);
    EXPECT_EQ(providers->integer(L"Start with Windows", UIA_ToggleToggleStatePropertyId), 0);
    EXPECT_EQ(providers->flag(L"Overlay", UIA_SelectionItemIsSelectedPropertyId), true);
    EXPECT_EQ(providers->flag(L"DDC/CI", UIA_SelectionItemIsSelectedPropertyId), false);

    // Where the control is on the screen, in physical pixels.
    const gui::Rect slider = bounds_of("Opacity: {}%");
    POINT origin{0, 0};
    ClientToScreen(hwnd(), &origin);
    const auto rect = providers->rectangle(L"Opacity");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->left, origin.x + slider.x);
    EXPECT_EQ(rect->top, origin.y + slider.y);
    EXPECT_EQ(rect->width, slider.width);
    EXPECT_EQ(rect->height, slider.height);

    // Each kind of control offers its patterns and no other.
    EXPECT_EQ(patterns(L"Donate"), Patterns{"invoke"});
    EXPECT_EQ(patterns(L"Start with Windows"), Patterns{"toggle"});
    EXPECT_EQ(patterns(L"Overlay"), Patterns{"selection item"});
    EXPECT_EQ(patterns(L"Manual"), Patterns{"selection item"});
    EXPECT_EQ(patterns(L"Opacity"), (Patterns{"range value", "value"}));
}

// Scrolled and scaled: rectangles follow what the window shows, in physical pixels, and
// what is scrolled away is off screen.
TEST_F(AccessibilityTest, RectanglesFollowScrollAndScale) {
    look.text_scale = 1.5f;
    open(on_page(Page::Ddc));  // taller than the window
    const float scale = window->scale();
    const float shown = window->interaction().viewport.height;
    ASSERT_GT(bounds_of("Donate").y, shown);
    EXPECT_EQ(uia.flag(control(L"Donate"), UIA_IsOffscreenPropertyId), true);
    EXPECT_EQ(uia.flag(control(L"Minimize to Tray"), UIA_IsOffscreenPropertyId), false);
    for (int notch = 0; notch < 30; ++notch) {
        SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    }
    const float scroll = window->interaction().scroll;
    ASSERT_GT(scroll, 0);
    EXPECT_EQ(uia.flag(control(L"Donate"), UIA_IsOffscreenPropertyId), false);
    EXPECT_EQ(uia.flag(control(L"Minimize to Tray"), UIA_IsOffscreenPropertyId), true);
    const gui::Rect donate = bounds_of("Donate");
    POINT origin{0, 0};
    ClientToScreen(hwnd(), &origin);
    const auto rect = providers->rectangle(L"Donate");
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->left, origin.x + donate.x * scale, 0.01);
    EXPECT_NEAR(rect->top, origin.y + (donate.y - scroll) * scale, 0.01);
    EXPECT_NEAR(rect->width, donate.width * scale, 0.01);
    EXPECT_NEAR(rect->height, donate.height * scale, 0.01);
}

TEST_F(AccessibilityTest, KeyboardFocusIsReadAndSet) {
    open(on_page(Page::Overlay));
    SetFocus(hwnd());
    ASSERT_EQ(GetFocus(), hwnd());
    SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);  // "Minimize to Tray"
    EXPECT_EQ(uia.flag(control(L"Minimize to Tray"), UIA_HasKeyboardFocusPropertyId), true);
    EXPECT_EQ(uia.flag(control(L"Donate"), UIA_HasKeyboardFocusPropertyId), false);
    // A client moves the focus: the window shows it as Tab would.
    EXPECT_EQ(providers->set_focus(L"Donate"), S_OK);
    EXPECT_EQ(uia.flag(control(L"Donate"), UIA_HasKeyboardFocusPropertyId), true);
    EXPECT_EQ(uia.flag(control(L"Minimize to Tray"), UIA_HasKeyboardFocusPropertyId), false);
    const auto controls = gui::collect_controls(window->root(), window->layout());
    EXPECT_EQ(window->interaction().focused, static_cast<int>(controls.size()) - 1);
    EXPECT_TRUE(window->interaction().focus_visible);
}

// A slider set through RangeValue goes the way a drag goes: the state changes and the engine
// is sent the new opacity, once.
TEST_F(AccessibilityTest, SliderSetThroughRangeValue) {
    open(on_page(Page::Overlay));
    (void)snapshots();
    EXPECT_EQ(providers->set_range_value(L"Opacity", 30), S_OK);
    EXPECT_EQ(program->state().settings.overlay_opacity, 30.0f);
    const auto sent = snapshots();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].overlay_opacity, 30.0f);
    EXPECT_FALSE(sent[0].force_apply);
    EXPECT_EQ(providers->text(L"Opacity", UIA_ValueValuePropertyId), L"30 %");
    // Out of range: refused; the same value again: nothing to send.
    EXPECT_EQ(providers->set_range_value(L"Opacity", 101), E_INVALIDARG);
    EXPECT_EQ(providers->set_range_value(L"Opacity", 30), S_OK);
    EXPECT_TRUE(snapshots().empty());
    // A fraction is a whole step; text works as well.
    EXPECT_EQ(providers->set_range_value(L"Opacity", 62.6), S_OK);
    EXPECT_EQ(program->state().settings.overlay_opacity, 63.0f);
    EXPECT_EQ(providers->set_value(L"Warmth Intensity", L"45 %"), S_OK);
    EXPECT_EQ(program->state().settings.warmth_intensity, 45.0f);
    EXPECT_EQ(providers->set_value(L"Warmth Intensity", L"lots"), E_INVALIDARG);
}

TEST_F(AccessibilityTest, CheckBoxToggledAndOptionsSelected) {
    open(on_page(Page::Overlay));
    EXPECT_EQ(providers->toggle(L"Start with Windows"), S_OK);
    EXPECT_TRUE(program->state().settings.start_with_windows);
    EXPECT_EQ(providers->integer(L"Start with Windows", UIA_ToggleToggleStatePropertyId), 1);

    EXPECT_EQ(providers->select(L"Auto"), S_OK);
    EXPECT_TRUE(program->state().settings.auto_overlay);
    EXPECT_EQ(providers->flag(L"Auto", UIA_SelectionItemIsSelectedPropertyId), true);
    EXPECT_TRUE(control(L"On Dark Scene"));  // the panel of the automatic mode

    EXPECT_EQ(providers->select(L"DDC/CI"), S_OK);
    EXPECT_EQ(page_for(program->state()), Page::DdcNotDetected);
}

// Invoke presses the button after the client's call has returned; the page changes, and what
// the client held of the old page says it is gone.
TEST_F(AccessibilityTest, ButtonPressedThroughInvoke) {
    open(on_page(Page::DdcWarning));
    const auto understand = control(L"I Understand");
    const auto held = providers->control(L"I Understand");
    EXPECT_EQ(providers->invoke(L"I Understand"), S_OK);
    EXPECT_FALSE(program->state().settings.ddc_warning_acknowledged);  // not yet: after the call
    EXPECT_TRUE(wait_until([&] { return program->state().settings.ddc_warning_acknowledged; }, 5s));
    EXPECT_EQ(page_for(program->state()), Page::DdcNotDetected);

    VARIANT name;
    VariantInit(&name);
    EXPECT_EQ(held->GetPropertyValue(UIA_NamePropertyId, &name), gui::uia::element_gone);
    EXPECT_NE(uia.text(understand, UIA_NamePropertyId), L"I Understand");
    // Read again, the tree is the new page's.
    EXPECT_TRUE(control(L"Switch to Overlay"));
    EXPECT_FALSE(uia.find(root(), L"I Understand"));
    // A pattern of another kind of control is refused.
    EXPECT_EQ(providers->invoke(L"Minimize to Tray"), E_NOINTERFACE);
}
