#pragma once
// What a user sees: a window's client area read back from the screen, and saved as PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "support/wait.h"

struct ScreenCapture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

    [[nodiscard]] std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The client area of a window (HWND) as it is on the screen now.
[[nodiscard]] ScreenCapture capture_client(void* window);
// The client area as the window itself drew it, read from its own device context: windows
// over it (a dimming overlay, another test's window) do not count.
[[nodiscard]] ScreenCapture capture_drawn(void* window);

// Writes the capture as a PNG file (UTF-8 path). Returns false on failure.
[[nodiscard]] bool save_png(const ScreenCapture& capture, const std::string& path);

// Handles this thread's messages, after waiting up to `ms` for the first; the tick count in ms.
void pump_messages_for(unsigned ms);
unsigned long long tick_ms();
