#include "ui/command_line.h"

#include <charconv>
#include <cmath>
#include <map>

#include "base/number_text.h"
#include "model/monitor_level.h"

namespace {

struct Option {
    CommandKind kind;
    enum class Value { None, Required, Optional } value;
};

const std::map<std::string, Option, std::less<>>& actions() {
    static const std::map<std::string, Option, std::less<>> table = {
        {"--set", {CommandKind::Set, Option::Value::Required}},
        {"--darker", {CommandKind::Darker, Option::Value::Optional}},
        {"--brighter", {CommandKind::Brighter, Option::Value::Optional}},
        {"--pause", {CommandKind::Pause, Option::Value::None}},
        {"--resume", {CommandKind::Resume, Option::Value::None}},
        {"--toggle-pause", {CommandKind::TogglePause, Option::Value::None}},
        {"--warmth", {CommandKind::Warmth, Option::Value::Required}},
        {"--method", {CommandKind::Method, Option::Value::Required}},
        {"--auto", {CommandKind::Auto, Option::Value::Required}},
        {"--same-level", {CommandKind::SameLevel, Option::Value::Required}},
        {"--below-minimum", {CommandKind::BelowMinimum, Option::Value::Required}},
        {"--list", {CommandKind::List, Option::Value::None}},
        {"--get", {CommandKind::Get, Option::Value::None}},
        {"--help", {CommandKind::Help, Option::Value::None}},
    };
    return table;
}

// A whole number within [low, high], written plainly ("40", "+5" and "4.5" are not).
std::optional<int> whole_number(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || at != end) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// An argument as the user typed it, for a message: cut short, and only printable ASCII.
std::string shown(std::string_view argument) {
    std::string out;
    for (unsigned char c : argument.substr(0, 40)) out += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
    if (argument.size() > 40) out += "...";
    return out;
}

bool looks_like_option(std::string_view text) {
    return text.size() >= 2 && text.substr(0, 2) == "--";
}

// Reads the action's value into the command; returns the usage error, empty when fine.
std::string take_value(Command& command, const std::string& name, const std::string& value) {
    switch (command.kind) {
        case CommandKind::Set:
            command.value = whole_number(value, -100, 100);
            return command.value ? ""
                                 : name +
                                       " takes a whole number from 0 to 100 (down to -100 below "
                                       "the minimum), not '" +
                                       shown(value) + "'";
        case CommandKind::Darker:
        case CommandKind::Brighter:
            command.value = whole_number(value, 1, 100);
            return command.value ? ""
                                 : name + " takes a step from 1 to 100, not '" + shown(value) + "'";
        case CommandKind::Warmth:
            if (lower(value) == "off") return "";
            command.value = whole_number(value, 0, 100);
            return command.value ? ""
                                 : name + " takes a percentage from 0 to 100 or 'off', not '" +
                                       shown(value) + "'";
        case CommandKind::Method:
            if (lower(value) == "overlay") {
                command.method = DimMode::Overlay;
            } else if (lower(value) == "ddc") {
                command.method = DimMode::DdcCi;
            } else {
                return name + " takes 'overlay' or 'ddc', not '" + shown(value) + "'";
            }
            return "";
        case CommandKind::Auto:
        case CommandKind::SameLevel:
        case CommandKind::BelowMinimum:
            if (lower(value) == "on" || lower(value) == "off") {
                command.on = lower(value) == "on";
                return "";
            }
            return name + " takes 'on' or 'off', not '" + shown(value) + "'";
        default:
            return "";
    }
}

}  // namespace

Result<ParsedArguments, std::string> parse_arguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    std::optional<Command> command;
    std::optional<std::string> monitor;
    bool json = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inline_value;
        if (const auto equals = name.find('=');
            looks_like_option(name) && equals != std::string::npos) {
            inline_value = name.substr(equals + 1);
            name.resize(equals);
        }
        // The next argument as this option's value, when it is one.
        auto next_value = [&]() -> std::optional<std::string> {
            if (inline_value) return std::exchange(inline_value, std::nullopt);
            if (i + 1 < arguments.size() && !looks_like_option(arguments[i + 1]))
                return arguments[++i];
            return std::nullopt;
        };
        if (name == "--hidden" || name == "--json") {
            if (inline_value) return fail(name + " takes no value");
            bool& flag = name == "--hidden" ? parsed.hidden : json;
            if (flag) return fail(name + " is given twice");
            flag = true;
            continue;
        }
        if (name == "--monitor") {
            if (monitor) return fail("--monitor is given twice");
            monitor = next_value();
            if (!monitor || monitor->empty())
                return fail("--monitor needs a monitor: its number, its name or 'all'");
            continue;
        }
        const auto action = actions().find(name);
        if (action == actions().end()) {
            if (looks_like_option(name) || name.empty() || name.front() != '-') {
                return fail("unknown argument '" + shown(arguments[i]) + "'");
            }
            return fail("unknown argument '" + shown(arguments[i]) + "' (options start with --)");
        }
        if (command) return fail("one action at a time: " + name + " after another action");
        command = Command{};
        command->kind = action->second.kind;
        const Option::Value wants = action->second.value;
        if (wants == Option::Value::None) {
            if (inline_value) return fail(name + " takes no value");
            continue;
        }
        const std::optional<std::string> value = next_value();
        if (!value) {
            if (wants == Option::Value::Required) return fail(name + " needs a value");
            continue;
        }
        if (std::string error = take_value(*command, name, *value); !error.empty())
            return fail(std::move(error));
    }
    if (command) {
        const bool aimed = command->kind == CommandKind::Set ||
                           command->kind == CommandKind::Darker ||
                           command->kind == CommandKind::Brighter;
        const bool listing =
            command->kind == CommandKind::List || command->kind == CommandKind::Get;
        if (monitor && !aimed) return fail("--monitor goes with --set, --darker or --brighter");
        if (json && !listing) return fail("--json goes with --list or --get");
        if (monitor) command->monitor = lower(*monitor) == "all" ? "all" : *monitor;
        command->json = json;
        parsed.command = command;
    } else if (monitor || json) {
        return fail(std::string(monitor ? "--monitor" : "--json") +
                    " needs an action (see --help)");
    }
    return parsed;
}

std::string usage_text() {
    return "Usage: tenebryx.exe [ACTION] [OPTIONS]\n"
           "\n"
           "Without an action the program starts (with its window hidden with --hidden); when a\n"
           "copy already runs, its window is shown. An action goes to the running copy, which\n"
           "applies it as the window would; when no copy runs, one is started hidden first.\n"
           "\n"
           "  --set VALUE [--monitor M]       the level the slider of the method in use shows,\n"
           "                                  0-100: the overlay's opacity % or the monitors'\n"
           "                                  brightness % over DDC/CI (leaves Auto)\n"
           "  --darker [STEP] [--monitor M]   darker by STEP % (1-100); without STEP by one step\n"
           "  --brighter [STEP] [--monitor M] of 5 %, as the keyboard shortcuts do\n"
           "  --pause | --resume | --toggle-pause\n"
           "  --warmth PERCENT | --warmth off the blue light filter: on at 0-100 %, or off\n"
           "  --method overlay|ddc            the dimming method\n"
           "  --auto on|off                   Auto or Manual, in the method in use\n"
           "  --same-level on|off             every monitor shares one level, or each its own\n"
           "  --below-minimum on|off          DDC/CI: continue below the minimum with the\n"
           "                                  overlay (--set then takes -100 to -1 too)\n"
           "  --list [--json]                 the monitors: number, name, DDC/CI or not, level\n"
           "  --get [--json]                  method, Auto, level(s), warmth, paused\n"
           "  --help                          this text\n"
           "\n"
           "M is a monitor's number or name as --list shows it, or 'all' (the default). While\n"
           "every monitor shares one level, --monitor all changes it and naming one monitor is\n"
           "refused (exit 1) with nothing changed; with --same-level off, M changes that\n"
           "monitor's own level and 'all' every monitor's.\n"
           "\n"
           "Exit codes: 0 done; 1 could not be done (the reason is on standard error); 2 usage\n"
           "error, nothing changed; 3 no such monitor.\n"
           "\n"
           "Tenebryx is a windowed program: a command prompt does not wait for it. In cmd and\n"
           "batch files use 'start /wait \"\" tenebryx.exe --set 40', then %ERRORLEVEL%; in\n"
           "PowerShell 'tenebryx.exe --get | Out-String', then $LASTEXITCODE, or\n"
           "'(Start-Process tenebryx.exe \"--set 40\" -Wait -PassThru).ExitCode'.\n";
}

CommandAnswer usage_error(const std::string& error) {
    return {exit_usage, "", "tenebryx: " + error + "\nTry 'tenebryx.exe --help'.\n"};
}

namespace {

int rounded(float value, float lowest = 0.0f) {
    if (std::isnan(value)) return static_cast<int>(std::max(lowest, 0.0f));
    return static_cast<int>(std::lround(std::clamp(value, lowest, 100.0f)));
}

// The DDC/CI brightness on the scale in use: -100..100 below the minimum, else 0..100.
float brightness_lowest(const Settings& s) {
    return s.below_minimum ? -100.0f : 0.0f;
}

// A JSON string: quotes, backslashes and control characters escaped; UTF-8 as it is.
std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u";
            out += hex_text(c, 4, HexDigits::Lower);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string json_number(std::optional<int> value) {
    return value ? std::to_string(*value) : "null";
}

std::string json_bool(bool value) {
    return value ? "true" : "false";
}

std::string percent_text(std::optional<int> value) {
    return value ? std::to_string(*value) + " %" : "-";
}

bool automatic(const Settings& s) {
    return s.dim_mode == DimMode::Overlay ? s.auto_overlay : s.auto_ddc;
}

// The first DDC/CI monitor of a display that is not left out.
const MonitorReport* controlled_monitor(const DisplayInfo& display) {
    for (const MonitorReport& m : display.ddc_monitors) {
        if (!m.left_out) return &m;
    }
    return nullptr;
}

}  // namespace

std::optional<int> display_level(const Settings& s, const DisplayInfo& display) {
    // The level set for it: its own while each monitor has its own.
    const MonitorLevel own = s.same_level ? MonitorLevel{display.key, s.overlay_opacity,
                                                         s.ddc_brightness, s.ddc_contrast}
                                          : monitor_level(s, display.key);
    if (s.dim_mode == DimMode::Overlay) {
        if (s.auto_overlay) return std::nullopt;
        return rounded(own.overlay_opacity);
    }
    const float lowest = brightness_lowest(s);
    const MonitorReport* monitor = controlled_monitor(display);
    if (!monitor) {
        // Below the minimum the overlay alone dims a display without DDC/CI.
        if (s.below_minimum && !s.auto_ddc) return rounded(own.ddc_brightness, lowest);
        return std::nullopt;
    }
    // Below the minimum the monitor sits at its minimum: the level says how far below.
    if (!s.auto_ddc && own.ddc_brightness < 0.0f && s.below_minimum)
        return rounded(own.ddc_brightness, lowest);
    if (monitor->brightness) return *monitor->brightness;
    if (s.auto_ddc) return std::nullopt;
    return rounded(own.ddc_brightness, lowest);
}

std::string list_text(const Settings& s, const std::vector<DisplayInfo>& displays, bool json) {
    if (json) {
        std::string out = "{\"same_level\":" + json_bool(s.same_level) + ",\"monitors\":[";
        for (std::size_t i = 0; i < displays.size(); ++i) {
            const DisplayInfo& d = displays[i];
            if (i > 0) out += ',';
            out += "{\"number\":" + std::to_string(d.number) + ",\"name\":" + json_string(d.name) +
                   ",\"ddc\":" + json_bool(d.ddc()) +
                   ",\"level\":" + json_number(display_level(s, d)) + ",\"ddc_monitors\":[";
            for (std::size_t j = 0; j < d.ddc_monitors.size(); ++j) {
                const MonitorReport& m = d.ddc_monitors[j];
                if (j > 0) out += ',';
                out += "{\"name\":" + json_string(m.name) +
                       ",\"brightness\":" + json_number(m.brightness) +
                       ",\"contrast\":" + json_number(m.contrast) +
                       ",\"left_out\":" + json_bool(m.left_out) +
                       ",\"accepting\":" + json_bool(m.accepting) + "}";
            }
            out += "]}";
        }
        return out + "]}\n";
    }
    std::string out;
    for (const DisplayInfo& d : displays) {
        out += std::to_string(d.number) + "  " + d.name + "  " +
               (d.ddc() ? "DDC/CI" : "no DDC/CI") + "  " + percent_text(display_level(s, d)) + "\n";
    }
    if (displays.empty()) out = "No monitor found.\n";
    return out;
}

std::string get_text(const Settings& s, bool paused, const std::vector<DisplayInfo>& displays,
                     bool json) {
    const bool overlay = s.dim_mode == DimMode::Overlay;
    const int level =
        overlay ? rounded(s.overlay_opacity) : rounded(s.ddc_brightness, brightness_lowest(s));
    const int dark = rounded(overlay ? s.overlay_dark_level : s.ddc_dark_level);
    const int bright = rounded(overlay ? s.overlay_bright_level : s.ddc_bright_level);
    const std::optional<int> warmth =
        s.blue_light_enabled ? std::optional<int>(rounded(s.warmth_intensity)) : std::nullopt;
    if (json) {
        std::string out =
            std::string("{\"method\":\"") + (overlay ? "overlay" : "ddc") +
            "\",\"auto\":" + json_bool(automatic(s)) + ",\"level\":" + std::to_string(level) +
            ",\"dark_level\":" + std::to_string(dark) +
            ",\"bright_level\":" + std::to_string(bright) + ",\"warmth\":" + json_number(warmth) +
            ",\"paused\":" + json_bool(paused) + ",\"same_level\":" + json_bool(s.same_level) +
            ",\"below_minimum\":" + json_bool(s.below_minimum) + ",\"monitors\":[";
        for (std::size_t i = 0; i < displays.size(); ++i) {
            if (i > 0) out += ',';
            out += "{\"number\":" + std::to_string(displays[i].number) +
                   ",\"level\":" + json_number(display_level(s, displays[i])) + "}";
        }
        return out + "]}\n";
    }
    std::string out = std::string("method: ") + (overlay ? "overlay" : "ddc") + "\n" +
                      "auto: " + (automatic(s) ? "on" : "off") + "\n";
    if (automatic(s)) {
        out += "dark scene level: " + std::to_string(dark) + " %\n";
        out += "bright scene level: " + std::to_string(bright) + " %\n";
    } else {
        out += "level: " + std::to_string(level) + " %\n";
    }
    for (const DisplayInfo& d : displays) {
        out +=
            "monitor " + std::to_string(d.number) + ": " + percent_text(display_level(s, d)) + "\n";
    }
    out += "warmth: " + (warmth ? std::to_string(*warmth) + " %" : std::string("off")) + "\n";
    out += std::string("paused: ") + (paused ? "yes" : "no") + "\n";
    out += std::string("same level: ") + (s.same_level ? "on" : "off") + "\n";
    out += std::string("below minimum: ") + (s.below_minimum ? "on" : "off") + "\n";
    return out;
}
