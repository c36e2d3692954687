#pragma once
// Test helpers that put known colours on the screen and read the screen back, for the tests
// that sample the real display.

#include <functional>

#include "engine/scene.h"
#include "support/wait.h"

// A plain topmost popup of one colour over a rectangle of the screen; never activated.
// Destroyed with the object.
class ScreenCover {
  public:
    ScreenCover(int left, int top, int width, int height, Rgb colour);
    ~ScreenCover();
    ScreenCover(const ScreenCover&) = delete;
    ScreenCover& operator=(const ScreenCover&) = delete;

    // Paints the new colour at once.
    void set_colour(Rgb colour);
    [[nodiscard]] void* handle() const { return window_; }

  private:
    void* window_ = nullptr;
};

// The primary monitor's size.
[[nodiscard]] int primary_width();
[[nodiscard]] int primary_height();

// Handles every message waiting for this thread.
void pump_messages();

// The colour shown at (x, y), read from the screen one pixel at a time.
[[nodiscard]] Rgb screen_pixel(int x, int y);

// Whether the screen shows `colour` at the centre and near the four corners of the rectangle.
[[nodiscard]] bool screen_shows(int left, int top, int width, int height, Rgb colour);
