#pragma once
// The level window: after a shortcut or a change from the tray icon, a small rounded window low
// in the middle of the monitor the pointer is on shows the method and its new level for a
// moment. It never takes the focus, lets clicks through, and is left out of what the automatic
// modes measure (kept out of captures where the system can, else through a capture hole).

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "gui/paint.h"
#include "gui/text.h"
#include "gui/theme.h"
#include "model/capture_holes.h"

struct LevelShown {
    std::string method;             // "Overlay", "Auto DDC/CI"...
    std::string level;              // "40 %", "20–80 %", "Paused"
    std::optional<float> fraction;  // 0..1 fills the bar; none: no bar
};

// What the window shows, in logical pixels (times the monitor's scale on the screen).
struct LevelPicture {
    gui::Size size;
    gui::DrawList draw;
};

inline constexpr float level_min_width = 200.0f;
inline constexpr float level_padding = 18.0f;  // left and right of the texts, above and below
inline constexpr float level_method_size = 13.0f;
inline constexpr float level_level_size = 28.0f;
inline constexpr float level_bar_gap = 8.0f;  // between the level and the bar
inline constexpr float level_bar_height = 4.0f;
inline constexpr float level_corner_radius = 10.0f;
// Between the bottom of the monitor's work area (the taskbar's edge) and the window.
inline constexpr float level_above_work_area = 48.0f;

// The picture for `shown`: as wide as its longer text needs (at least level_min_width), as
// tall with a bar as without one (a picture without one has its texts in the middle), on
// the theme's background with a faint edge. A fraction outside 0..1 fills the bar up to the
// nearer end; one that is not a number fills none of it.
[[nodiscard]] LevelPicture level_picture(const LevelShown& shown, const gui::Theme& theme,
                                         const gui::TextMeasure& measure);

class LevelWindow {
  public:
    static constexpr std::chrono::milliseconds default_duration{1500};

    // Creates the (hidden) window on the calling thread, which must handle its messages (the
    // GUI thread); null when it cannot be made. While the window shows and captures cannot
    // exclude it, `holes` (if any) holds its place on the screen. `duration` is how long each
    // show lasts.
    [[nodiscard]] static std::unique_ptr<LevelWindow> create(
        std::shared_ptr<CaptureHoles> holes, std::chrono::milliseconds duration = default_duration);
    ~LevelWindow();
    LevelWindow(const LevelWindow&) = delete;
    LevelWindow& operator=(const LevelWindow&) = delete;

    // Shows `shown` at once, low in the middle of the pointer's monitor, without activating
    // anything, and hides it after the duration; a show while shown replaces the content and
    // starts the duration again.
    void show(const LevelShown& shown);
    void hide();

    [[nodiscard]] void* handle() const;  // the HWND
    // Whether the system keeps the window out of screen captures (then no hole is needed).
    [[nodiscard]] bool capture_excluded() const;

    struct Impl;
    explicit LevelWindow(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};
