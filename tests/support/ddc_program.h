#pragma once
// The built program's DDC/CI page, reached and used as a user does, for the end-to-end tests
// with stand-in monitors.

#include <windows.h>

#include "gui/color.h"
#include "gui/geometry.h"
#include "support/program_under_test.h"

// The window shows a filled control of `colour` where `control` is: all four corners, a few
// pixels in (the label sits in the middle; nothing else draws that colour in all four places).
[[nodiscard]] bool filled_now(HWND window, const gui::Rect& control, gui::Color colour);
[[nodiscard]] bool shows_filled(HWND window, const gui::Rect& control, gui::Color colour);

// Clicks "DDC/CI" and "I Understand" and waits for the DDC/CI page in Manual.
[[nodiscard]] bool open_ddc_page(HWND window);

// A press on a slider where `value` is and its release: a press moves the handle there.
void press_slider_at(HWND window, const gui::Rect& slider, float value);

// The program's hidden window that hears the system's news (of monitors too); null without
// one.
[[nodiscard]] HWND monitor_events_window(const ProgramUnderTest& program);
