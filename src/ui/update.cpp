#include <algorithm>
#include <cmath>
#include <utility>

#include "model/monitor_level.h"
#include "model/settings_file.h"
#include "ui/app_state.h"
#include "ui/day_and_desk.h"
#include "ui/dimming.h"

namespace {

float whole_level(float value) {
    // The probe's levels are whole numbers in 0..65535; anything else becomes the nearest.
    if (std::isnan(value) || value < 0.0f) return 0.0f;
    if (value > 65535.0f) return 65535.0f;
    return std::round(value);
}

}  // namespace

AppState make_initial_state(SettingsSender sender, std::optional<bool> ddc_available,
                            Settings settings) {
    AppState state;
    state.settings_sender = std::move(sender);
    state.ddc_available = ddc_available;
    state.settings = settings;
    state.settings.ddc_brightness = whole_level(settings.ddc_brightness);
    state.settings.ddc_contrast = whole_level(settings.ddc_contrast);
    state.started_from = state.settings;
    return state;
}

SharedSettings make_snapshot(const AppState& state, bool force_apply, bool rescan_ddc) {
    SharedSettings snapshot;
    static_cast<Settings&>(snapshot) = state.settings;
    snapshot.paused = state.paused;
    snapshot.force_apply = force_apply;
    snapshot.rescan_ddc = rescan_ddc;
    snapshot.desk = state.desk_override;
    return snapshot;
}

void send_settings(const AppState& state, bool force_apply, bool rescan_ddc) {
    (void)state.settings_sender.send(make_snapshot(state, force_apply, rescan_ddc));
}

namespace {

// What a message asks of the engine.
enum class Apply {
    Nothing,  // no snapshot: the window's own business, or the engine's own news
    Changes,  // a snapshot, whose changes the engine applies in its own time
    Now,      // a snapshot the engine applies in full at once, even if nothing changed
};

struct Applier {
    AppState& state;
    Settings& s;
    Effects& e;

    // Each handler answers what its message asks of the engine.
    Apply operator()(const msg::DimModeSelected& m) {
        s.dim_mode = m.mode;
        return Apply::Now;
    }
    Apply operator()(const msg::AutoDdcChanged& m) {
        s.auto_ddc = m.value;
        return Apply::Now;
    }
    Apply operator()(const msg::AutoOverlayChanged& m) {
        s.auto_overlay = m.value;
        return Apply::Now;
    }
    Apply operator()(const msg::DdcBrightnessChanged& m) {
        s.ddc_brightness = m.value;
        return Apply::Changes;
    }
    Apply operator()(const msg::DdcContrastChanged& m) {
        s.ddc_contrast = m.value;
        return Apply::Changes;
    }
    Apply operator()(const msg::DdcDarkLevelChanged& m) {
        s.ddc_dark_level = m.value;
        return Apply::Changes;
    }
    Apply operator()(const msg::DdcBrightLevelChanged& m) {
        s.ddc_bright_level = m.value;
        return Apply::Changes;
    }
    Apply operator()(const msg::OverlayOpacityChanged& m) {
        s.overlay_opacity = m.value;
        return Apply::Changes;
    }
    Apply operator()(const msg::WarmthIntensityChanged& m) {
        s.warmth_intensity = m.value;
        return Apply::Changes;
    }
    Apply operator()(const msg::BlueLightToggled& m) {
        s.blue_light_enabled = m.value;
        return Apply::Now;
    }
    Apply operator()(const msg::OverlayDarkLevelChanged& m) {
        s.overlay_dark_level = m.value;
        return Apply::Changes;
    }
    Apply operator()(const msg::OverlayBrightLevelChanged& m) {
        s.overlay_bright_level = m.value;
        return Apply::Changes;
    }
    Apply operator()(const msg::MinimizeToTrayToggled& m) {
        s.minimize_to_tray = m.value;
        return Apply::Now;
    }
    Apply operator()(const msg::StartWithWindowsToggled& m) {
        s.start_with_windows = m.value;
        return Apply::Now;
    }
    Apply operator()(const msg::DdcWarningAcknowledged&) {
        s.ddc_warning_acknowledged = true;
        return Apply::Now;
    }
    Apply operator()(const msg::RescanDdc&) { return Apply::Now; }
    Apply operator()(const msg::CloseRequested&) {
        e.hide_main_window = true;
        e.end_process = !s.minimize_to_tray;
        return Apply::Changes;
    }
    Apply operator()(const msg::Quit&) {
        e.hide_main_window = true;
        e.end_process = true;
        return Apply::Changes;
    }
    Apply operator()(const msg::Donate&) {
        e.open_donation_page = true;
        return Apply::Changes;
    }
    Apply operator()(const msg::DdcMonitorToggled& m) {
        std::vector<std::string>& out = s.ddc_excluded_monitors;
        const auto listed = std::find(out.begin(), out.end(), m.key);
        if (m.controlled && listed != out.end()) out.erase(listed);
        if (!m.controlled && listed == out.end()) out.push_back(m.key);
        return Apply::Changes;
    }
    Apply operator()(const msg::DdcAvailabilityChanged& m) {
        state.ddc_available = m.value;
        // The engine took the same levels when it found the monitor: the sliders show them.
        if (m.levels) {
            const DdcLevels levels{whole_level(m.levels->brightness),
                                   whole_level(m.levels->contrast)};
            adopt_monitor_levels(s, levels);
            // The monitor's own levels are not the user's change.
            adopt_monitor_levels(state.started_from, levels);
        }
        // The engine's own news: nothing to tell it back, but the commands that waited for the
        // monitors to be known are applied now.
        Apply apply = Apply::Nothing;
        for (const msg::CommandReceived& waiting : std::exchange(state.waiting_commands, {})) {
            apply = std::max(apply, run_command(waiting));
        }
        return apply;
    }
    Apply operator()(const msg::CommandReceived& m) {
        if (!state.ddc_available) {
            state.waiting_commands.push_back(m);
            return Apply::Nothing;
        }
        return run_command(m);
    }
    Apply operator()(const msg::DdcMonitorsChanged& m) {
        state.ddc_monitors = m.monitors;
        return Apply::Nothing;
    }
    Apply operator()(const msg::DimmingStepped& m) {
        // A step resumes the dimming first.
        const bool was_paused = state.paused;
        state.paused = false;
        // Levels per monitor: the step is the monitor's under the pointer.
        const DisplayInfo* monitor = nullptr;
        if (levels_per_monitor(s)) {
            if (const auto at = display_at(state.displays, m.pointer)) {
                monitor = &state.displays[*at];
            }
        }
        for (int i = 0; i < m.steps; ++i) {
            if (monitor) {
                step_monitor(s, *monitor, m.darker, m.by);
            } else {
                step_dimming(s, m.darker, m.by);
            }
        }
        e.show_level = true;
        if (monitor) e.level_monitor = monitor->key;
        return was_paused ? Apply::Now
                          : Apply::Changes;  // resumed: everything goes up again at once
    }
    Apply operator()(const msg::PauseToggled& m) {
        state.paused = !state.paused;
        e.show_level = m.from_anywhere;
        return Apply::Now;
    }
    Apply operator()(const msg::QuickLevelChosen& m) {
        set_quick_level(s, m.percent);
        state.paused = false;
        e.show_level = true;
        return Apply::Now;  // may leave Auto or the pause
    }
    Apply operator()(const msg::ShowMainWindow&) {
        e.show_main_window = true;
        e.close_panel = true;  // the window takes over from the panel
        return Apply::Nothing;
    }
    Apply operator()(const msg::PanelToggled& m) {
        e.toggle_panel = m.anchor;
        return Apply::Nothing;
    }
    Apply operator()(const msg::PanelClosed&) {
        e.close_panel = true;
        return Apply::Nothing;
    }
    Apply operator()(const msg::ShortcutsPageShown& m) {
        state.shortcuts_shown = m.shown;
        if (m.shown) state.schedule_shown = false;
        stop_recording();
        stop_typing();
        return Apply::Nothing;
    }
    Apply operator()(const msg::SchedulePageShown& m) {
        state.schedule_shown = m.shown;
        if (m.shown) state.shortcuts_shown = false;
        stop_recording();
        stop_typing();
        return Apply::Nothing;
    }
    Apply operator()(const msg::ScheduleEdited& m) {
        // The schedule's new values show at once: a change by hand gives way to them.
        s.hand_change.reset();
        s.schedule = m.schedule;
        s.schedule.transition_minutes = std::clamp(s.schedule.transition_minutes, 1, 720);
        s.schedule.night_begins_minute = (s.schedule.night_begins_minute % 1440 + 1440) % 1440;
        s.schedule.night_ends_minute = (s.schedule.night_ends_minute % 1440 + 1440) % 1440;
        return Apply::Changes;
    }
    Apply operator()(const msg::PresenceEdited& m) {
        s.presence = m.rules;
        s.presence.idle.after_minutes = std::clamp(s.presence.idle.after_minutes, 1, 1440);
        return Apply::Changes;
    }
    Apply operator()(const msg::ClockChanged&) { return Apply::Nothing; }
    Apply operator()(const msg::DeskChanged& m) {
        state.desk = m.desk;
        if (!m.other_program.empty()) state.other_program = m.other_program;
        return Apply::Nothing;
    }
    Apply operator()(const msg::FieldTyping& m) {
        stop_recording();
        state.typing = m.field;
        state.typed.clear();
        state.typed_refused = false;
        return Apply::Nothing;
    }
    Apply operator()(const msg::FieldKeyPressed& m) {
        return type_key(state, m.key, m.shift) ? Apply::Changes : Apply::Nothing;
    }
    Apply operator()(const msg::ShortcutRecording& m) {
        if (state.recording != m.action) e.hold_shortcuts = true;
        state.recording = m.action;
        state.recording_refused = false;
        state.recording_reserved = false;
        return Apply::Nothing;
    }
    Apply operator()(const msg::ShortcutKeysPressed& m) {
        if (!state.recording) return Apply::Nothing;
        constexpr unsigned escape = 0x1B;
        if (m.keys == Shortcut{0, escape}) {
            stop_recording();
            return Apply::Nothing;
        }
        // Keys that cannot be held for the whole system, or that Windows or every program
        // uses (held, Alt+F4 would stop closing windows everywhere): refused, with a hint.
        if (!usable_shortcut(m.keys) || reserved_shortcut(m.keys)) {
            state.recording_refused = true;
            state.recording_reserved = usable_shortcut(m.keys);
            return Apply::Nothing;
        }
        // One set of keys does one thing: an action that had them gives them up.
        for (auto& other : s.shortcuts) {
            if (other == m.keys) other.reset();
        }
        s.shortcuts[static_cast<std::size_t>(*state.recording)] = m.keys;
        stop_recording();
        return Apply::Changes;
    }
    Apply operator()(const msg::ShortcutCleared& m) {
        s.shortcuts[static_cast<std::size_t>(m.action)].reset();
        stop_recording();
        e.hold_shortcuts = true;
        return Apply::Changes;
    }
    Apply operator()(const msg::ShortcutsReset&) {
        s.shortcuts = default_shortcuts();
        stop_recording();
        e.hold_shortcuts = true;
        return Apply::Changes;
    }
    Apply operator()(const msg::ShortcutStatesChanged& m) {
        state.shortcut_states = m.states;
        return Apply::Nothing;
    }

    Apply operator()(const msg::LateSettingsFileRead& m) {
        const Settings merged = merge_settings(m.settings, state.started_from, s);
        if (merged.shortcuts != s.shortcuts) e.hold_shortcuts = true;
        s = merged;
        state.settings_file_unread = false;
        // The engine takes the merged settings, and from now on needs the file no more.
        e.file_merged = true;
        return Apply::Now;
    }
    Apply operator()(const msg::SettingsProblemChanged& m) {
        state.settings_problem = m.problem;
        return Apply::Nothing;
    }

    // The displays as the command found them, with what is known of their DDC/CI monitors
    // now; a display whose identity they cannot tell takes the one the engine reported for
    // it.
    std::vector<DisplayInfo> command_displays(const msg::CommandReceived& m) const {
        std::vector<DisplayInfo> displays = list_displays(m.displays, state.ddc_monitors);
        for (DisplayInfo& d : displays) {
            if (!d.key.empty()) continue;
            for (const DisplayInfo& known : state.displays) {
                if (known.number == d.number) d.key = known.key;
            }
        }
        return displays;
    }

    // Parses a command again (it came from outside), applies its messages as if each had come
    // on its own, and queues its answer. Sends a snapshot only when something was applied.
    Apply run_command(const msg::CommandReceived& m) {
        const Result<ParsedArguments, std::string> parsed = parse_arguments(m.arguments);
        CommandPlan plan;
        if (!parsed.ok()) {
            plan.answer = usage_error(parsed.error());
        } else if (!parsed.value().command) {
            plan.answer = usage_error("no action given");
        } else if (parsed.value().command->kind == CommandKind::Help) {
            plan.answer.out = usage_text();
        } else {
            plan = plan_command(state, *parsed.value().command, command_displays(m));
        }
        Apply apply = Apply::Nothing;
        for (const Message& message : plan.messages)
            apply = std::max(apply, std::visit(*this, message));
        if (!plan.messages.empty()) apply = std::max(apply, Apply::Changes);
        // A level set on one monitor shows on the level window by that monitor's name.
        if (plan.shown_monitor || plan.show_level) {
            e.show_level = true;
            e.level_monitor = plan.shown_monitor;
        }
        if (m.reply) e.replies.emplace_back(m.reply, std::move(plan.answer));
        return apply;
    }

    Apply operator()(const msg::DisplaysChanged& m) {
        state.displays = m.displays;
        return Apply::Nothing;
    }
    Apply operator()(const msg::SameLevelToggled& m) {
        s.same_level = m.value;
        return Apply::Now;
    }
    Apply operator()(const msg::BelowMinimumToggled& m) {
        s.below_minimum = m.value;
        if (!m.value) {
            // Back on the monitors' own range: a level below the minimum becomes the minimum.
            s.ddc_brightness = std::max(s.ddc_brightness, 0.0f);
            for (MonitorLevel& level : s.monitor_levels)
                level.ddc_brightness = std::max(level.ddc_brightness, 0.0f);
        }
        return Apply::Now;
    }
    Apply operator()(const msg::MonitorLevelChanged& m) {
        const bool ddc = s.dim_mode == DimMode::DdcCi;
        if (s.same_level) {
            (ddc ? s.ddc_brightness : s.overlay_opacity) = m.value;
        } else {
            MonitorLevel level = monitor_level(s, m.key);
            (ddc ? level.ddc_brightness : level.overlay_opacity) = m.value;
            set_monitor_level(s, std::move(level));
        }
        return Apply::Changes;
    }
    Apply operator()(const msg::MonitorContrastChanged& m) {
        if (s.same_level) {
            s.ddc_contrast = m.value;
        } else {
            MonitorLevel level = monitor_level(s, m.key);
            level.ddc_contrast = m.value;
            set_monitor_level(s, std::move(level));
        }
        return Apply::Changes;
    }

    void stop_typing() {
        state.typing.reset();
        state.typed.clear();
        state.typed_refused = false;
    }

    void stop_recording() {
        if (state.recording) e.hold_shortcuts = true;
        state.recording.reset();
        state.recording_refused = false;
        state.recording_reserved = false;
    }
};

struct FromEngine {
    Message operator()(const DdcAvailabilityFound& r) const {
        return msg::DdcAvailabilityChanged{r.available, r.levels};
    }
    Message operator()(const MonitorsFound& r) const { return msg::DdcMonitorsChanged{r.monitors}; }
    Message operator()(const SettingsFileFound& r) const {
        return msg::LateSettingsFileRead{r.settings};
    }
    Message operator()(const SettingsFileProblem& r) const {
        return msg::SettingsProblemChanged{r.problem};
    }
    Message operator()(const DisplaysFound& r) const { return msg::DisplaysChanged{r.displays}; }
};

}  // namespace

CommandPlan plan_command(const AppState& state, const Command& c,
                         const std::vector<DisplayInfo>& displays) {
    const Settings& s = state.settings;
    CommandPlan plan;
    auto refuse = [&plan](int code, const std::string& why) {
        plan.messages.clear();
        plan.answer = {code, "", "tenebryx: " + why + "\n"};
        return plan;
    };
    const bool aimed = c.kind == CommandKind::Set || c.kind == CommandKind::Darker ||
                       c.kind == CommandKind::Brighter;
    const bool ddc = s.dim_mode == DimMode::DdcCi;
    const bool automatic = ddc ? s.auto_ddc : s.auto_overlay;
    // The one monitor named; none for every monitor.
    const DisplayInfo* named = nullptr;
    if (aimed && c.monitor != "all") {
        const std::optional<std::size_t> found = find_display(displays, c.monitor);
        if (!found) {
            return refuse(exit_no_such_monitor, "no monitor '" + c.monitor + "' (see --list)");
        }
        if (s.same_level) {
            return refuse(exit_failed,
                          "every monitor shares one level; use --monitor all, or --same-level "
                          "off first (nothing changed)");
        }
        named = &displays[*found];
        if (automatic && c.kind != CommandKind::Set) {
            return refuse(exit_failed,
                          "in Auto every monitor follows one pair of levels; use --monitor all "
                          "(nothing changed)");
        }
        if (ddc && !s.below_minimum && !named->ddc()) {
            return refuse(exit_failed,
                          "'" + named->name + "' does not answer DDC/CI (nothing changed)");
        }
    }
    if (ddc && (aimed || c.kind == CommandKind::Auto)) {
        if (!s.ddc_warning_acknowledged) {
            return refuse(exit_failed,
                          "DDC/CI is not acknowledged yet: confirm the warning on the window's "
                          "DDC/CI page first (nothing changed)");
        }
        if (state.ddc_available == false) {
            return refuse(exit_failed, "no DDC/CI monitor answers (nothing changed)");
        }
    }
    if (c.kind == CommandKind::Set && c.value.value_or(0) < 0 && !(ddc && s.below_minimum)) {
        plan.answer = usage_error(
            "--set goes below 0 only in DDC/CI with --below-minimum on (nothing changed)");
        return plan;
    }
    // Every monitor by its own level: each is stepped from where it is.
    const bool each_own = !named && levels_per_monitor(s) && !displays.empty();
    switch (c.kind) {
        case CommandKind::Set: {
            const int value = c.value.value_or(0);
            if (!named) {
                plan.messages.push_back(msg::QuickLevelChosen{ddc ? 100 - value : value});
                break;
            }
            // One monitor, by hand: out of Auto and of the pause, as the quick levels do.
            if (automatic) {
                if (ddc) {
                    plan.messages.push_back(msg::AutoDdcChanged{false});
                } else {
                    plan.messages.push_back(msg::AutoOverlayChanged{false});
                }
            }
            if (state.paused) plan.messages.push_back(msg::PauseToggled{false});
            plan.messages.push_back(
                msg::MonitorLevelChanged{named->key, static_cast<float>(value)});
            plan.shown_monitor = named->key;
            break;
        }
        case CommandKind::Darker:
        case CommandKind::Brighter: {
            const bool darker = c.kind == CommandKind::Darker;
            const std::optional<float> by =
                c.value ? std::optional<float>(static_cast<float>(*c.value)) : std::nullopt;
            if (!named && !each_own) {
                msg::DimmingStepped step{darker};
                step.by = by;
                plan.messages.push_back(step);
                break;
            }
            if (state.paused) plan.messages.push_back(msg::PauseToggled{false});
            // Each monitor's step as a shortcut over it would take it.
            Settings stepped = s;
            for (const DisplayInfo& d : displays) {
                if (named && &d != named) continue;
                step_monitor(stepped, d, darker, by);
                const MonitorLevel own = monitor_level(stepped, d.key);
                plan.messages.push_back(msg::MonitorLevelChanged{
                    d.key, ddc ? own.ddc_brightness : own.overlay_opacity});
            }
            plan.shown_monitor = named ? std::optional<std::string>(named->key) : std::nullopt;
            plan.show_level = true;
            break;
        }
        case CommandKind::Pause:
            if (!state.paused) plan.messages.push_back(msg::PauseToggled{});
            break;
        case CommandKind::Resume:
            if (state.paused) plan.messages.push_back(msg::PauseToggled{});
            break;
        case CommandKind::TogglePause:
            plan.messages.push_back(msg::PauseToggled{});
            break;
        case CommandKind::Warmth:
            if (c.value) {
                plan.messages.push_back(msg::WarmthIntensityChanged{static_cast<float>(*c.value)});
            }
            plan.messages.push_back(msg::BlueLightToggled{c.value.has_value()});
            break;
        case CommandKind::Method:
            plan.messages.push_back(msg::DimModeSelected{c.method});
            break;
        case CommandKind::Auto:
            if (ddc) {
                plan.messages.push_back(msg::AutoDdcChanged{c.on});
            } else {
                plan.messages.push_back(msg::AutoOverlayChanged{c.on});
            }
            break;
        case CommandKind::SameLevel:
            plan.messages.push_back(msg::SameLevelToggled{c.on});
            break;
        case CommandKind::BelowMinimum:
            plan.messages.push_back(msg::BelowMinimumToggled{c.on});
            break;
        case CommandKind::List:
            plan.answer.out = list_text(s, displays, c.json);
            break;
        case CommandKind::Get:
            plan.answer.out = get_text(s, state.paused, displays, c.json);
            break;
        case CommandKind::Help:
            plan.answer.out = usage_text();
            break;
    }
    // A monitor that keeps refusing changes is given the level again and again; the script is
    // told it is not there yet.
    if (ddc && aimed) {
        std::string refusing;
        for (const DisplayInfo& d : displays) {
            for (const MonitorReport& m : d.ddc_monitors) {
                if (m.left_out || m.accepting) continue;
                refusing += refusing.empty() ? m.name : ", " + m.name;
            }
        }
        if (!refusing.empty()) {
            plan.answer = {exit_failed, "",
                           "tenebryx: not accepting changes: " + refusing +
                               " (the level is kept and written again until it takes it)\n"};
        }
    }
    return plan;
}

Message from_engine(const EngineReport& report) {
    return std::visit(FromEngine{}, report);
}

namespace {

// The messages by which the user sets a level or the warmth by hand: while the schedule runs,
// what they change holds until its next transition.
bool by_hand(const Message& message) {
    return std::holds_alternative<msg::OverlayOpacityChanged>(message) ||
           std::holds_alternative<msg::DdcBrightnessChanged>(message) ||
           std::holds_alternative<msg::MonitorLevelChanged>(message) ||
           std::holds_alternative<msg::WarmthIntensityChanged>(message) ||
           std::holds_alternative<msg::BlueLightToggled>(message) ||
           std::holds_alternative<msg::DimmingStepped>(message) ||
           std::holds_alternative<msg::QuickLevelChosen>(message) ||
           std::holds_alternative<msg::CommandReceived>(message) ||
           // The commands that waited for the monitors (their own levels never move the
           // level in use: they are taken only where the user's are not kept).
           std::holds_alternative<msg::DdcAvailabilityChanged>(message);
}

}  // namespace

Effects update(AppState& state, const Message& message) {
    Effects effects;
    const Settings before = state.settings;
    Apply apply = std::visit(Applier{state, state.settings, effects}, message);
    // A change by hand, then the schedule and the desk for the time now: every message asks
    // them again, so whatever woke the window (the schedule's timer, a change of the clock,
    // the desk) finds the level that belongs to now.
    if (by_hand(message)) note_hand_change(state, before);
    if (follow_schedule(state)) apply = std::max(apply, Apply::Changes);
    if (follow_desk(state)) apply = std::max(apply, Apply::Now);
    effects.send = apply != Apply::Nothing;
    if (!effects.send) return effects;
    const bool rescan = std::holds_alternative<msg::RescanDdc>(message);
    effects.snapshot = make_snapshot(state, apply == Apply::Now, rescan);
    // On the way out, the engine saves what is not saved yet and ends the process.
    effects.snapshot.quit = effects.end_process;
    effects.snapshot.file_merged = effects.file_merged;
    return effects;
}
