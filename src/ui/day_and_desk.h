#pragma once
// The schedule and the desk in the window's state: the level and warmth the schedule puts in
// the settings (the sliders show them), a change by hand noticed and held, what the desk and
// the program in front put over the settings, and the values typed on the schedule's page.

#include <optional>
#include <string>

#include "ui/app_state.h"

// The level of the method in use, as "percent darker": the overlay's opacity, or 100 minus the
// monitors' brightness; none in Auto (the picture decides it).
[[nodiscard]] std::optional<float> level_in_use(const Settings& settings);
// The warm tint in force: its strength while it is on, else 0.
[[nodiscard]] float warmth_in_force(const Settings& settings);

// After a message the user gave by hand (a slider, a step, a quick level, a command): a level
// or warmth that moved while the schedule runs is a change by hand, held from now; while
// levels are per monitor, so is each monitor's own level that moved.
void note_hand_change(AppState& state, const Settings& before);

// Puts the schedule's level and warmth for the time now into the settings (the level only in
// Manual; while levels are per monitor, each known monitor's from its own day and night
// levels); with the schedule off, only forgets a change by hand. True when the settings
// changed.
bool follow_schedule(AppState& state);

// What the desk and the program in front make of the settings now. True when what they put
// over the settings changed.
bool follow_desk(AppState& state);

// Why the level is what it is: "Paused for game.exe", "Dimmed while away", "Night until
// 07:12"; empty when nothing but the user decides.
[[nodiscard]] std::string dimming_reason(const AppState& state);

// A key pressed while a field is typed: a character goes in, Backspace takes one out, Esc
// stops, Enter takes the value (a latitude in -90..90, a longitude in -180..180, a program's
// name, which becomes a rule that pauses the dimming). True when the settings changed.
bool type_key(AppState& state, unsigned key, bool shift);

// The text a field's button shows: the value typed so far while typing, else the value.
[[nodiscard]] std::string field_text(const AppState& state, TypedField field);
