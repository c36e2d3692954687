#include "model/settings_file.h"

#include "base/utf.h"

PersistedSettings parse_settings(std::string_view bytes) {
    PersistedSettings settings;
    if (!is_valid_utf8(bytes)) return settings;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (next != end && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_unicode_space(line);
        // Flags can only be switched on: a later "false" line does not undo an earlier match.
        if (line == "auto_start=true") settings.start_with_windows = true;
        if (line == "close_to_tray=true") settings.minimize_to_tray = true;
        start = next;
    }
    return settings;
}

std::string format_settings(const PersistedSettings& settings) {
    std::string text = "auto_start=";
    text += settings.start_with_windows ? "true" : "false";
    text += "\nclose_to_tray=";
    text += settings.minimize_to_tray ? "true" : "false";
    text += '\n';
    return text;
}

std::string config_path_beside(std::string_view executable_path) {
    const std::size_t slash = executable_path.find_last_of("\\/");
    if (executable_path.empty() || slash == std::string_view::npos) {
        return std::string(config_file_name);
    }
    std::string path(executable_path.substr(0, slash + 1));
    path += config_file_name;
    return path;
}
