#include "support/ddc_program.h"

#include <cmath>

#include "engine/system_events.h"
#include "support/screen_capture.h"
#include "ui/style.h"

using namespace std::chrono_literals;

namespace {

std::uint32_t rgb_of(gui::Color c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

}  // namespace

bool filled_now(HWND window, const gui::Rect& control, gui::Color colour) {
    const ScreenCapture c = capture_client(window);
    const int left = static_cast<int>(control.x) + 4;
    const int top = static_cast<int>(control.y) + 4;
    const int right = static_cast<int>(control.right()) - 5;
    const int bottom = static_cast<int>(control.bottom()) - 5;
    if (c.width <= right || c.height <= bottom) return false;
    const std::uint32_t want = rgb_of(colour);
    return c.at(left, top) == want && c.at(right, top) == want && c.at(left, bottom) == want &&
           c.at(right, bottom) == want;
}

bool shows_filled(HWND window, const gui::Rect& control, gui::Color colour) {
    return wait_until([&] { return filled_now(window, control, colour); }, 10s);
}

bool open_ddc_page(HWND window) {
    const gui::Theme theme = style::dark_theme();
    const DrawnWindow overlay_page(state_showing(false, false, true));
    const DrawnWindow warning_page(state_showing(true, false, true));
    const DrawnWindow ddc_page(state_showing(true, true, true));
    click_at(window, overlay_page.bounds("DDC/CI").center());
    if (!shows_filled(window, warning_page.bounds("I Understand"), theme.primary.base))
        return false;
    click_at(window, warning_page.bounds("I Understand").center());
    return shows_filled(window, ddc_page.bounds("Manual"), theme.primary.base);
}

void press_slider_at(HWND window, const gui::Rect& slider, float value) {
    click_at(window, {gui::slider_handle_x(slider, value), slider.center().y});
}

HWND monitor_events_window(const ProgramUnderTest& program) {
    const auto found = program.windows(system_events_window_class, nullptr);
    return found.empty() ? nullptr : found.front();
}
