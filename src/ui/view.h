#pragma once
// The main window's contents as a pure function of the application state.

#include <string>
#include <string_view>

#include "gui/handlers.h"
#include "ui/app_state.h"

// Beside a monitor on the DDC/CI page while it keeps refusing what is written to it.
inline constexpr const char* not_accepting_text = "not accepting changes";

// Under the tabs while the dimming is paused.
inline constexpr const char* paused_text = "Dimming paused";
// Under the tabs (or the shortcuts' title) while the settings cannot be saved, with the reason.
[[nodiscard]] std::string settings_unsaved_text(std::string_view problem);
// On the shortcuts' page: beside a shortcut another program holds, or the system refused, or
// Windows uses, or another action has ("used by Darker"); on a shortcut's button while it
// records, with the hint under it when the keys cannot do.
inline constexpr const char* shortcut_taken_text = "taken by another program";
inline constexpr const char* shortcut_unavailable_text = "not available";
inline constexpr const char* shortcut_reserved_text = "used by Windows";
inline constexpr const char* shortcut_used_by_text = "used by ";
inline constexpr const char* recording_text = "Press the keys…";
inline constexpr const char* no_shortcut_text = "None";
inline constexpr const char* shortcut_refused_text = "Use Ctrl, Alt or Win with a key";
inline constexpr const char* shortcut_reserved_hint = "Windows uses these keys: try others";

// An action's name as the shortcuts' page shows it ("Darker", "Pause / resume").
[[nodiscard]] const char* action_label(ShortcutAction action);

// The words beside an action's shortcut: what became of it ("taken by another program", "used
// by Darker"); empty when it is held or not set.
[[nodiscard]] std::string shortcut_state_text(const AppState& state, ShortcutAction action);

// The pages that can fill the middle of the window.
enum class Page : unsigned char { Overlay, DdcWarning, DdcSearching, DdcNotDetected, Ddc };

// Which page shows: the Overlay tab; else the warning until it is acknowledged in this run;
// else, while the monitors are looked for at start-up, a page that says so; else the
// not-detected page while no DDC/CI monitor is present; else the DDC/CI page.
[[nodiscard]] Page page_for(const AppState& state);

// A value label: "{}" replaced by the value truncated toward zero to a whole number; negative
// values below `minimum` (and NaN) show as `minimum`.
[[nodiscard]] std::string value_label(std::string_view label_template, float value,
                                      float minimum = 0.0f);

// Header, tab bar, page, blue-light section and footer. Every control emits a `Message`.
[[nodiscard]] gui::View<Message> view(const AppState& state);
