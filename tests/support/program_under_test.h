#pragma once
// The built program driven from outside, as a user drives it: a copy of tenebryx.exe in a
// folder of the test's own (so its settings file lands there), real mouse input on its main
// window, and where the program draws each control.

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "gui/gdi_canvas.h"
#include "gui/input.h"
#include "support/screen_capture.h"
#include "ui/app_state.h"

class ProgramUnderTest {
  public:
    // Starts the copy with `arguments`; writes `settings_file` beside it first when given, then
    // lets `prepare` set the stage (the copy is in place, not yet started). The process
    // inherits this one's environment. With `arguments` null the copy is put in place only.
    explicit ProgramUnderTest(const char* settings_file = nullptr, const wchar_t* arguments = L"",
                              const std::function<void(const ProgramUnderTest&)>& prepare = {});
    // Ends the process if it still runs and removes the folder.
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    // Starts the same copy again once the previous run has ended (at most 10 s from now).
    bool start_again(const wchar_t* arguments = L"");
    [[nodiscard]] DWORD id() const { return process_.dwProcessId; }
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    [[nodiscard]] const std::filesystem::path& exe() const { return exe_; }
    // The settings file beside the copy; nothing while it does not exist.
    [[nodiscard]] std::optional<std::string> settings_file() const;

    // The process's top-level windows of a class and/or with a title (either may be null).
    [[nodiscard]] std::vector<HWND> windows(const wchar_t* class_name, const wchar_t* title) const;
    [[nodiscard]] HWND main_window() const;
    // Waits for the process's first top-level window of a class; null when none comes in time.
    [[nodiscard]] HWND wait_for_window(const wchar_t* class_name) const;
    // Waits for the main window to exist and be shown; null when it does not in time.
    [[nodiscard]] HWND wait_for_visible_main_window() const;
    // The engine has built its windows and run its first cycle: the warmth window exists and
    // the thread of the dimming window answers messages.
    [[nodiscard]] bool engine_is_cycling() const;
    // The alpha of a shown dimming window equals `alpha`.
    [[nodiscard]] bool dims_with(BYTE alpha) const;
    // What a failed check saw: the process, its dimming windows and the pointer.
    [[nodiscard]] std::string describe() const;

    [[nodiscard]] std::optional<DWORD> wait_for_exit(unsigned ms) const;

    // What a script gets from running the copy with `arguments` from cmd, output redirected to
    // files: "cmd /c tenebryx.exe ARGUMENTS > out 2> err", in the copy's folder. No exit code
    // when it does not end within two minutes.
    struct ScriptRun {
        std::optional<DWORD> exit_code;
        std::string out;
        std::string err;
    };
    [[nodiscard]] ScriptRun run_script(const std::wstring& arguments) const;
    // From now on, observes and ends the program's running copy of this session instead (the
    // one a command started hidden). False when none runs.
    bool follow_running_copy();

  private:
    void start(const wchar_t* arguments);
    void close_handles();

    std::filesystem::path folder_;
    std::filesystem::path exe_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Real pointer input, as from a mouse: an absolute move, with the given button flags.
void mouse(DWORD flags, POINT at);
// A client point of a window (logical pixels at 96 DPI) on the screen.
POINT on_screen(HWND window, gui::Point client);
// Moves there, presses and releases the left button.
void click_at(HWND window, gui::Point client);

// Where the program draws its controls for a state, in the window's client area before any
// scroll: the same view and layout, measured and drawn with the same fonts.
class DrawnWindow {
  public:
    explicit DrawnWindow(const AppState& state);
    // The control for a label (as the simulator finds it); fails the test when there is none.
    [[nodiscard]] gui::Rect bounds(std::string_view label) const;
    // Whether the window has drawn the text `text` as this state draws it: the same pixels
    // where the layout puts it (read from the window's own drawing, so an overlay over it does
    // not count). False when this state shows no such text.
    [[nodiscard]] bool window_shows(HWND window, std::string_view text) const;
    // Why `window_shows` says no (empty when it says yes).
    [[nodiscard]] std::string difference(HWND window, std::string_view text) const;
    // Where this state draws a text; fails the test when there is none.
    [[nodiscard]] gui::Rect text_bounds(std::string_view text) const;
    // Whether the window has drawn a region as this state draws it, and why not.
    [[nodiscard]] bool window_matches(HWND window, const gui::Rect& region) const;
    [[nodiscard]] std::string region_difference(HWND window, const gui::Rect& region) const;
    // The whole client area as this state draws it.
    [[nodiscard]] ScreenCapture expected() const;

  private:
    gui::GdiCanvas canvas_;
    gui::Element root_;
    gui::LayoutNode layout_;
    std::vector<gui::Control> controls_;
};

// Drags the slider under the value label `label` ("Opacity: {}%") from `from` to `to` as a
// person watching the label does: presses on its handle, moves in steps, and goes on from each
// step once the window shows the value reached (as `state_at(value)` draws it), and releases
// at `to` once the label shows it. Fails when a step's label does not show in time, saying how
// it differed (and saving what the window drew, the screen and the expected picture beside the
// screenshots).
//
// The pace matters under Wine: a move that arrives while the program is still taking in the
// previous one is merged into it, and can be lost with it.
[[nodiscard]] testing::AssertionResult drag_slider(
    HWND window, const std::function<AppState(float value)>& state_at, std::string_view label,
    float from, float to);

// The application state that shows a page, as far as the layout is concerned.
[[nodiscard]] AppState state_showing(bool ddc_tab, bool acknowledged, bool ddc_available);

// Screenshots go to $TENEBRYX_SCREENSHOTS when set, else beside the test executable
// in "screenshots".
[[nodiscard]] std::filesystem::path screenshot_folder();
