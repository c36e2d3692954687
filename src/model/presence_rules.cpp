#include "model/presence_rules.h"

#include <algorithm>
#include <cmath>

namespace {

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

char folded(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string percent(float level) {
    return std::to_string(static_cast<int>(std::lround(level))) + " %";
}

}  // namespace

std::string_view executable_name(std::string_view path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool rule_matches(std::string_view rule_program, std::string_view program) {
    const std::string_view wanted = executable_name(trimmed(rule_program));
    const std::string_view name = executable_name(program);
    if (wanted.empty() || wanted.size() != name.size()) return false;
    return std::equal(wanted.begin(), wanted.end(), name.begin(),
                      [](char a, char b) { return folded(a) == folded(b); });
}

PresenceDecision decide_presence(const PresenceRules& rules, float base_level,
                                 std::string_view base_status, const DeskState& desk) {
    PresenceDecision decision;
    decision.level = std::clamp(base_level, 0.0f, 100.0f);
    decision.status = std::string(base_status);
    const std::string name(executable_name(desk.foreground_program));

    const auto rule =
        std::find_if(rules.programs.begin(), rules.programs.end(), [&](const ProgramRule& r) {
            return !desk.foreground_program.empty() &&
                   rule_matches(r.program, desk.foreground_program);
        });
    if (rule != rules.programs.end() && rule->action == ProgramAction::Pause) {
        decision.reason = PresenceReason::ProgramPause;
        decision.paused = true;
        decision.status = "Paused for " + name;
        return decision;
    }
    // A rule for the program itself says more than the switch for every full-screen program.
    if (rule == rules.programs.end() && rules.pause_when_full_screen &&
        desk.foreground_full_screen) {
        decision.reason = PresenceReason::FullScreen;
        decision.paused = true;
        decision.status = name.empty() ? "Paused for a full-screen program" : "Paused for " + name;
        return decision;
    }
    if (rule != rules.programs.end()) {
        decision.reason = PresenceReason::ProgramLevel;
        decision.level = std::clamp(rule->level, 0.0f, 100.0f);
        decision.status = "Level " + percent(decision.level) + " for " + name;
    }

    // Away only counts where nobody is expected to touch anything: not over a full-screen
    // program or a video that keeps the display on.
    if (!rules.idle.enabled || desk.foreground_full_screen || desk.display_kept_on) return decision;
    const std::int64_t idle_after =
        static_cast<std::int64_t>(std::max(rules.idle.after_minutes, 1)) * 60'000;
    const std::int64_t idle_for = desk.now_ms - desk.last_input_ms;
    if (idle_for < idle_after) {
        decision.idle_check_in_ms = idle_after - std::max<std::int64_t>(idle_for, 0);
        return decision;
    }
    decision.reason = PresenceReason::Away;
    decision.away = true;
    decision.level = std::clamp(decision.level + std::max(rules.idle.dim_by, 0.0f), 0.0f, 100.0f);
    decision.status = "Dimmed while away";
    return decision;
}
