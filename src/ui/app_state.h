#pragma once
// The GUI thread's state (the settings and what only the window needs), and the messages that
// change it.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/day_schedule.h"
#include "model/display_info.h"
#include "model/engine_report.h"
#include "model/settings.h"
#include "ui/command_line.h"
#include "ui/panel_placement.h"

namespace msg {
// A command from the command line, as another copy of the program sent it: its arguments (to
// be parsed again here, like any input from outside), the displays the system reported when
// it arrived, and where its answer goes (called once, on the window's thread).
struct CommandReceived {
    std::vector<std::string> arguments;
    std::vector<SystemDisplay> displays;
    std::function<void(const CommandAnswer&)> reply;
};
}  // namespace msg

// A value typed on the schedule's page: the keys pressed go into it until Enter takes it (or
// Esc drops it), as a shortcut's keys are recorded.
enum class TypedField : unsigned char { Latitude, Longitude, Program };

struct AppState {
    SettingsSender settings_sender;
    // Whether a DDC/CI monitor answers, as the engine reports after its first look and after
    // each rescan; none while the first look goes on.
    std::optional<bool> ddc_available;
    // The DDC/CI monitors found, as the engine last reported them.
    std::vector<MonitorReport> ddc_monitors;
    // The monitors as the user sees them, as the engine last reported them.
    std::vector<DisplayInfo> displays;
    Settings settings;
    // Dimming paused by the user (the levels are kept): the screen shows as without the
    // program until resumed. For this run only, beside the settings: the settings file never
    // sees it, and a restart is not paused.
    bool paused = false;
    // The keyboard shortcuts' page shows in place of the method's.
    bool shortcuts_shown = false;
    // The shortcut being recorded: the next keys pressed in the window become it.
    std::optional<ShortcutAction> recording;
    // The keys last pressed while recording could not be a shortcut (no Ctrl, Alt or Win), or
    // (with recording_reserved too) they belong to Windows or to every program.
    bool recording_refused = false;
    bool recording_reserved = false;
    // What the system made of each shortcut, as last held.
    ShortcutStates shortcut_states{};
    // The settings this run started from: a setting that differs from them was changed in it.
    Settings started_from;
    // Start-up could not read the settings file, and it has not been read since.
    bool settings_file_unread = false;
    // Why the settings cannot be saved (the window says so); empty while they can.
    std::string settings_problem;
    // Commands that arrived before the engine's first look for DDC/CI monitors ended: they are
    // applied once it has (their answers may depend on the monitors).
    std::vector<msg::CommandReceived> waiting_commands;

    // The page of day and night, the desk and the programs shows in place of the method's.
    bool schedule_shown = false;
    // The local wall clock now (the system's; a fake one in tests). Without one the schedule
    // stands still at its day.
    std::function<WallClock()> wall_clock;
    // What the schedule answered last.
    ScheduleState schedule_state{};
    // The desk as last reported: input, the program in front, full screen, display kept on.
    DeskState desk{};
    // The last program in front other than this one, offered for a new rule.
    std::string other_program;
    // What the desk and the program in front make of the settings, and why ("Paused for
    // game.exe", "Dimmed while away", else the schedule's "Night until 07:12").
    PresenceDecision presence{};
    DeskOverride desk_override{};
    // When to look at the idle time again, on the desk's clock (`DeskState::now_ms`); none
    // when nothing waits for it.
    std::optional<std::int64_t> idle_check_at_ms;
    // The field being typed and its text so far; `typed_refused` once Enter found it bad.
    std::optional<TypedField> typing;
    std::string typed;
    bool typed_refused = false;
};

// Builds the initial state from what start-up learned: the channel, whether a DDC/CI monitor
// answered (none when not known yet), and the settings to start from (its DDC/CI levels become
// whole numbers limited to 0..65535).
AppState make_initial_state(SettingsSender sender, std::optional<bool> ddc_available,
                            Settings settings);

// The messages, in declaration order. Each is emitted by one kind of control, by the
// window's close request, or (the last two) by the engine.
namespace msg {
struct DimModeSelected {
    DimMode mode;
};
struct AutoDdcChanged {
    bool value;
};
struct AutoOverlayChanged {
    bool value;
};
struct DdcBrightnessChanged {
    float value;
};
struct DdcContrastChanged {
    float value;
};
struct DdcDarkLevelChanged {
    float value;
};
struct DdcBrightLevelChanged {
    float value;
};
struct OverlayOpacityChanged {
    float value;
};
struct WarmthIntensityChanged {
    float value;
};
struct BlueLightToggled {
    bool value;
};
struct OverlayDarkLevelChanged {
    float value;
};
struct OverlayBrightLevelChanged {
    float value;
};
struct MinimizeToTrayToggled {
    bool value;
};
struct StartWithWindowsToggled {
    bool value;
};
struct DdcWarningAcknowledged {};
struct RescanDdc {};
struct CloseRequested {};
struct Quit {};
struct Donate {};
// A monitor's switch on the DDC/CI page: `controlled` false leaves it out.
struct DdcMonitorToggled {
    std::string key;
    bool controlled;
};
// Whether a monitor answered and, after the first look, the levels it reported.
struct DdcAvailabilityChanged {
    bool value;
    std::optional<DdcLevels> levels;
};
// What is known of each monitor changed.
struct DdcMonitorsChanged {
    std::vector<MonitorReport> monitors;
};
// From anywhere (a shortcut, the wheel on the tray icon): one step darker or brighter.
struct DimmingStepped {
    bool darker;
    int steps = 1;
    // From the command line: each step moves the level by exactly this many percent; none
    // moves it as a shortcut does.
    std::optional<float> by = std::nullopt;
    // Where the pointer was (a shortcut, the wheel): while levels are per monitor, the step
    // moves the level of the monitor under it.
    std::optional<ScreenPoint> pointer = std::nullopt;
};
// Pause the dimming, or resume it: from anywhere (shown on the level window), or from the main
// window's own "Resume".
struct PauseToggled {
    bool from_anywhere = true;
};
// A quick level from the tray menu: dim by this many percent, by hand.
struct QuickLevelChosen {
    int percent;
};
// The tray icon's double click or "Show App".
struct ShowMainWindow {};
// The tray icon's single click: the panel at the icon opens there, or closes when open.
struct PanelToggled {
    PanelAnchor anchor;
};
// The panel closes: Esc, a click outside it, or it lost activation.
struct PanelClosed {};
// The shortcuts' page opened or closed.
struct ShortcutsPageShown {
    bool shown;
};
// A shortcut's button pressed: the next keys become its shortcut; none cancels the recording.
struct ShortcutRecording {
    std::optional<ShortcutAction> action;
};
// Keys pressed in the window while a shortcut is being recorded.
struct ShortcutKeysPressed {
    Shortcut keys;
};
struct ShortcutCleared {
    ShortcutAction action;
};
struct ShortcutsReset {};
// What the system made of the shortcuts when they were held.
struct ShortcutStatesChanged {
    ShortcutStates states;
};
// The settings file, which start-up could not read, was read: what the user did not change in
// this run comes from it.
struct LateSettingsFileRead {
    Settings settings;
};
// Why the settings cannot be saved; empty once they are saved again.
struct SettingsProblemChanged {
    std::string problem;
};
// The monitors as the user sees them changed.
struct DisplaysChanged {
    std::vector<DisplayInfo> displays;
};
// "Same level on every monitor" switched.
struct SameLevelToggled {
    bool value;
};
// "Continue below the minimum with the overlay" switched.
struct BelowMinimumToggled {
    bool value;
};
// One monitor's level control moved (by its key): the method's level, as the shared control's
// (the overlay's opacity, or the brightness on the DDC/CI scale).
struct MonitorLevelChanged {
    std::string key;
    float value;
};
// One monitor's contrast control moved (DDC/CI).
struct MonitorContrastChanged {
    std::string key;
    float value;
};
// The schedule's page opened or closed.
struct SchedulePageShown {
    bool shown;
};
// The schedule, or the rules of the desk and the programs, as the page changed them.
struct ScheduleEdited {
    DaySchedule schedule;
};
struct PresenceEdited {
    PresenceRules rules;
};
// The clock moved on to when the schedule asked to be asked again, or was set, or the system
// woke from sleep: the schedule answers anew for the time now.
struct ClockChanged {};
// The desk now: input, the program in front and its size, the display kept on; and the last
// program in front that is not this one.
struct DeskChanged {
    DeskState desk;
    std::string other_program;
};
// A field's button pressed: its value is typed next; none stops typing.
struct FieldTyping {
    std::optional<TypedField> field;
};
// A key pressed while a field is typed (a virtual-key code).
struct FieldKeyPressed {
    unsigned key;
    bool shift = false;
};
}  // namespace msg

using Message = std::variant<
    msg::DimModeSelected, msg::AutoDdcChanged, msg::AutoOverlayChanged, msg::DdcBrightnessChanged,
    msg::DdcContrastChanged, msg::DdcDarkLevelChanged, msg::DdcBrightLevelChanged,
    msg::OverlayOpacityChanged, msg::WarmthIntensityChanged, msg::BlueLightToggled,
    msg::OverlayDarkLevelChanged, msg::OverlayBrightLevelChanged, msg::MinimizeToTrayToggled,
    msg::StartWithWindowsToggled, msg::DdcWarningAcknowledged, msg::RescanDdc, msg::CloseRequested,
    msg::Quit, msg::Donate, msg::DdcMonitorToggled, msg::DdcAvailabilityChanged,
    msg::DdcMonitorsChanged, msg::DimmingStepped, msg::PauseToggled, msg::QuickLevelChosen,
    msg::ShowMainWindow, msg::PanelToggled, msg::PanelClosed, msg::ShortcutsPageShown,
    msg::ShortcutRecording, msg::ShortcutKeysPressed, msg::ShortcutCleared, msg::ShortcutsReset,
    msg::ShortcutStatesChanged, msg::LateSettingsFileRead, msg::SettingsProblemChanged,
    msg::CommandReceived, msg::DisplaysChanged, msg::SameLevelToggled, msg::BelowMinimumToggled,
    msg::MonitorLevelChanged, msg::MonitorContrastChanged, msg::SchedulePageShown,
    msg::ScheduleEdited, msg::PresenceEdited, msg::ClockChanged, msg::DeskChanged, msg::FieldTyping,
    msg::FieldKeyPressed>;

// The message an engine report becomes in the window.
[[nodiscard]] Message from_engine(const EngineReport& report);

// What the host must do after a message, in this order: hide, show or toggle the main window,
// open the donation page, hold the shortcuts again, send the snapshot, show the level window,
// end the process. News from the engine sends nothing back.
//
// Ending goes through the engine, the one writer of the settings file: the last snapshot
// asks it to save what is not saved yet and then end the process (its `quit`). The host hides
// the window at once and makes sure the process ends even if the engine cannot answer.
struct Effects {
    bool hide_main_window = false;
    bool show_main_window = false;
    // Open the panel at the tray icon there, or close it when it is open.
    std::optional<PanelAnchor> toggle_panel;
    bool close_panel = false;
    bool open_donation_page = false;
    // The shortcuts changed, or their recording began or ended: the host holds the state's
    // shortcuts again (none while one is being recorded).
    bool hold_shortcuts = false;
    // The dimming changed from outside the window: the level window shows it.
    bool show_level = false;
    // The monitor (its key) whose own level changed, which the level window names; none: the
    // shared dimming.
    std::optional<std::string> level_monitor;
    bool send = false;
    // The snapshot carries the settings file read late (its `file_merged`).
    bool file_merged = false;
    SharedSettings snapshot{};
    bool end_process = false;
    // Commands answered: the host calls each reply with its answer, after everything above.
    std::vector<std::pair<std::function<void(const CommandAnswer&)>, CommandAnswer>> replies;
};

// Applies one message to the state. Pure: the returned effects say what the host does next.
[[nodiscard]] Effects update(AppState& state, const Message& message);

// What a command does: the messages that apply it (in order, through `update` like any
// other) and its answer. A command that cannot be done gives no message.
struct CommandPlan {
    std::vector<Message> messages;
    CommandAnswer answer;
    // The level window shows the change: the level of this monitor (its key), or the shared
    // dimming (with show_level) when the messages do not show it of themselves.
    std::optional<std::string> shown_monitor;
    bool show_level = false;
};
[[nodiscard]] CommandPlan plan_command(const AppState& state, const Command& command,
                                       const std::vector<DisplayInfo>& displays);

// The snapshot of the state (the settings, the pause, the desk's override) with the two
// per-send flags.
[[nodiscard]] SharedSettings make_snapshot(const AppState& state, bool force_apply,
                                           bool rescan_ddc);

// Builds the snapshot and sends it on the state's channel; the result of the send is ignored.
void send_settings(const AppState& state, bool force_apply, bool rescan_ddc);

// The address the "Donate" button opens, fixed when the program is built.
inline constexpr const char* donation_url = TENEBRYX_DONATION_URL;
