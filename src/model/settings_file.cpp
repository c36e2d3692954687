#include "model/settings_file.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/decimal.h"
#include "base/utf.h"

namespace {

// A percentage, and the largest value a line may hold for it (and the smallest: 0 unless
// said).
struct Level {
    float Settings::*field;
    float max;
    float min = 0.0f;
};

// A list of texts: each item percent-encoded (every byte outside '!'..'~', and '%' and ',',
// as "%XX"), the items joined with ','. An empty value is an empty list.
struct TextList {
    std::vector<std::string> Settings::*field;
};

// A keyboard shortcut ("Ctrl+Alt+PageDown"); an empty value is none (the user cleared it).
struct ShortcutOf {
    ShortcutAction action;
};

// Each monitor's own levels: one item per monitor, "<key>;<overlay>;<brightness>;<contrast>",
// the key percent-encoded as a list item is (and ';' too), the items joined with ','.
struct MonitorLevels {};

using Field = std::variant<bool Settings::*, Level, DimMode Settings::*, TextList, ShortcutOf,
                           MonitorLevels>;

struct Key {
    std::string_view name;
    Field field;
};

// Every setting in the file, in the order written. The first two lines are the ones older
// copies read: they stay first and keep their names.
const Key keys[] = {
    {"auto_start", &Settings::start_with_windows},
    {"close_to_tray", &Settings::minimize_to_tray},
    {"dim_mode", &Settings::dim_mode},
    {"auto_overlay", &Settings::auto_overlay},
    {"overlay_opacity", Level{&Settings::overlay_opacity, 100.0f}},
    {"overlay_dark_level", Level{&Settings::overlay_dark_level, 100.0f}},
    {"overlay_bright_level", Level{&Settings::overlay_bright_level, 100.0f}},
    {"auto_ddc", &Settings::auto_ddc},
    // A monitor's own scale may go beyond 100; the levels are DDC/CI values. Brightness goes
    // below 0 while the control continues below the monitor's minimum.
    {"ddc_brightness", Level{&Settings::ddc_brightness, 65535.0f, -100.0f}},
    {"ddc_contrast", Level{&Settings::ddc_contrast, 65535.0f}},
    {"ddc_dark_level", Level{&Settings::ddc_dark_level, 100.0f, -100.0f}},
    {"ddc_bright_level", Level{&Settings::ddc_bright_level, 100.0f, -100.0f}},
    {"blue_light_enabled", &Settings::blue_light_enabled},
    {"warmth_intensity", Level{&Settings::warmth_intensity, 100.0f}},
    {"ddc_warning_acknowledged", &Settings::ddc_warning_acknowledged},
    {"ddc_excluded_monitors", TextList{&Settings::ddc_excluded_monitors}},
    {"shortcut_darker", ShortcutOf{ShortcutAction::Darker}},
    {"shortcut_brighter", ShortcutOf{ShortcutAction::Brighter}},
    {"shortcut_pause", ShortcutOf{ShortcutAction::Pause}},
    // Every monitor at one level, or each at its own.
    {"same_level", &Settings::same_level},
    {"below_minimum", &Settings::below_minimum},
    {"monitor_levels", MonitorLevels{}},
};

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool plain_list_byte(unsigned char c) {
    return c >= '!' && c <= '~' && c != '%' && c != ',';
}

// Inside an item of the monitors' levels ';' parts its fields.
bool plain_level_key_byte(unsigned char c) {
    return plain_list_byte(c) && c != ';';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void append_list_item(std::string& text, std::string_view item,
                      bool (*plain)(unsigned char) = plain_list_byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (unsigned char c : item) {
        if (plain(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += digits[c >> 4];
            text += digits[c & 0x0F];
        }
    }
}

// The items of a list value; none when any item is empty or badly encoded.
std::optional<std::vector<std::string>> read_list(std::string_view value) {
    std::vector<std::string> items;
    if (value.empty()) return items;
    std::string item;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i == value.size() || value[i] == ',') {
            if (item.empty()) return std::nullopt;
            items.push_back(std::move(item));
            item.clear();
            continue;
        }
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == '%') {
            const int high = i + 1 < value.size() ? hex_digit(value[i + 1]) : -1;
            const int low = i + 2 < value.size() ? hex_digit(value[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            item += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (plain_list_byte(c)) {
            item += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    return items;
}

// A monitor's levels from one item of the list; none when a field is missing, not a number or
// out of its range.
std::optional<MonitorLevel> read_monitor_level(std::string_view item) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= item.size(); ++i) {
        if (i == item.size() || item[i] == ';') {
            fields.push_back(item.substr(start, i - start));
            start = i + 1;
        }
    }
    if (fields.size() != 4) return std::nullopt;
    // The key was decoded with the list: a ';' in it was "%3B" and is back only now.
    MonitorLevel level;
    const auto key = read_list(fields[0]);
    if (!key || key->size() != 1) return std::nullopt;
    level.key = (*key)[0];
    const std::optional<float> overlay = read_float(fields[1]);
    const std::optional<float> brightness = read_float(fields[2]);
    const std::optional<float> contrast = read_float(fields[3]);
    if (!overlay || *overlay < 0.0f || *overlay > 100.0f) return std::nullopt;
    if (!brightness || *brightness < -100.0f || *brightness > 65535.0f) return std::nullopt;
    if (!contrast || *contrast < 0.0f || *contrast > 65535.0f) return std::nullopt;
    level.overlay_opacity = *overlay;
    level.ddc_brightness = *brightness;
    level.ddc_contrast = *contrast;
    return level;
}

// The items of the monitors' levels; none when any is bad. Of two items of one key the later
// counts.
std::optional<std::vector<MonitorLevel>> read_monitor_levels(std::string_view value) {
    std::vector<MonitorLevel> levels;
    if (value.empty()) return levels;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] != ',') continue;
        auto level = read_monitor_level(value.substr(start, i - start));
        if (!level) return std::nullopt;
        Settings scratch;
        scratch.monitor_levels = std::move(levels);
        set_monitor_level(scratch, std::move(*level));
        levels = std::move(scratch.monitor_levels);
        start = i + 1;
    }
    return levels;
}

const Key* find_key(std::string_view name) {
    for (const Key& key : keys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

// Sets the field from the value text; a bad value changes nothing and returns false.
struct Reader {
    Settings& settings;
    std::string_view value;

    bool operator()(bool Settings::*field) const {
        if (value != "true" && value != "false") return false;
        settings.*field = value == "true";
        return true;
    }
    bool operator()(const Level& level) const {
        const std::optional<float> number = read_float(value);
        if (!number || *number < level.min || *number > level.max) return false;
        settings.*level.field = *number;
        return true;
    }
    bool operator()(DimMode Settings::*field) const {
        if (value != "overlay" && value != "ddc_ci") return false;
        settings.*field = value == "ddc_ci" ? DimMode::DdcCi : DimMode::Overlay;
        return true;
    }
    bool operator()(const TextList& list) const {
        auto items = read_list(value);
        if (!items) return false;
        settings.*list.field = std::move(*items);
        return true;
    }
    bool operator()(const ShortcutOf& of) const {
        auto& slot = settings.shortcuts[static_cast<std::size_t>(of.action)];
        if (value.empty()) {
            slot.reset();
            return true;
        }
        const auto shortcut = parse_shortcut(value);
        if (!shortcut) return false;
        slot = *shortcut;
        return true;
    }
    bool operator()(MonitorLevels) const {
        auto levels = read_monitor_levels(value);
        if (!levels) return false;
        settings.monitor_levels = std::move(*levels);
        return true;
    }
};

struct Writer {
    const Settings& settings;
    std::string& text;

    void operator()(bool Settings::*field) const { text += settings.*field ? "true" : "false"; }
    void operator()(const Level& level) const {
        // Sliders move in whole steps; a value that is not whole keeps the digits it needs.
        text += shortest_text(settings.*level.field);
    }
    void operator()(DimMode Settings::*field) const {
        text += settings.*field == DimMode::DdcCi ? "ddc_ci" : "overlay";
    }
    void operator()(const TextList& list) const {
        bool first = true;
        for (const std::string& item : settings.*list.field) {
            // An empty item could not be told from none: it names no monitor anyway.
            if (item.empty()) continue;
            if (!first) text += ',';
            append_list_item(text, item);
            first = false;
        }
    }
    void operator()(const ShortcutOf& of) const {
        const auto& slot = settings.shortcuts[static_cast<std::size_t>(of.action)];
        if (slot) text += shortcut_text(*slot);
    }
    void operator()(MonitorLevels) const {
        bool first = true;
        for (const MonitorLevel& level : settings.monitor_levels) {
            if (level.key.empty()) continue;  // it names no monitor
            if (!first) text += ',';
            append_list_item(text, level.key, plain_level_key_byte);
            for (float value : {level.overlay_opacity, level.ddc_brightness, level.ddc_contrast}) {
                text += ';';
                text += shortest_text(value);
            }
            first = false;
        }
    }
};

// The key a line is about and whether its value is good; none for a line the program does not
// know (not UTF-8, no '=', another key).
struct LineKey {
    const Key* key = nullptr;
    std::string_view value;
};

LineKey line_key(std::string_view line) {
    if (!is_valid_utf8(line)) return {};
    line = trim_unicode_space(line);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    return {find_key(trim_unicode_space(line.substr(0, equals))),
            trim_unicode_space(line.substr(equals + 1))};
}

void read_line(std::string_view line, SettingsFileContent& content) {
    const LineKey found = line_key(line);
    if (!found.key) return;
    if (std::visit(Reader{content.settings, found.value}, found.key->field) &&
        found.key->name == keys[0].name) {
        content.has_auto_start = true;
    }
}

// One line of a file: its text and its ending ("\n", "\r\n", or none for a last line without
// one).
struct Line {
    std::string_view text;
    std::string_view ending;
};

std::vector<Line> split_lines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t feed = bytes.find('\n', start);
        if (feed == std::string_view::npos) {
            lines.push_back({bytes.substr(start), {}});
            break;
        }
        std::size_t end = feed;
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.push_back({bytes.substr(start, end - start), bytes.substr(end, feed + 1 - end)});
        start = feed + 1;
    }
    return lines;
}

std::string key_line(const Key& key, const Settings& settings) {
    std::string text(key.name);
    text += '=';
    std::visit(Writer{settings, text}, key.field);
    return text;
}

std::size_t key_index(const Key* key) {
    return static_cast<std::size_t>(key - keys);
}

// Whether two settings hold the same value for a key.
struct Same {
    const Settings& a;
    const Settings& b;
    bool operator()(bool Settings::*field) const { return a.*field == b.*field; }
    bool operator()(const Level& level) const { return a.*level.field == b.*level.field; }
    bool operator()(DimMode Settings::*field) const { return a.*field == b.*field; }
    bool operator()(const TextList& list) const { return a.*list.field == b.*list.field; }
    bool operator()(const ShortcutOf& of) const {
        const auto i = static_cast<std::size_t>(of.action);
        return a.shortcuts[i] == b.shortcuts[i];
    }
    bool operator()(MonitorLevels) const { return a.monitor_levels == b.monitor_levels; }
};

// Copies a key's value from one settings to another.
struct Copy {
    Settings& to;
    const Settings& from;
    void operator()(bool Settings::*field) const { to.*field = from.*field; }
    void operator()(const Level& level) const { to.*level.field = from.*level.field; }
    void operator()(DimMode Settings::*field) const { to.*field = from.*field; }
    void operator()(const TextList& list) const { to.*list.field = from.*list.field; }
    void operator()(const ShortcutOf& of) const {
        const auto i = static_cast<std::size_t>(of.action);
        to.shortcuts[i] = from.shortcuts[i];
    }
    void operator()(MonitorLevels) const { to.monitor_levels = from.monitor_levels; }
};

}  // namespace

SettingsFileContent parse_settings(std::string_view bytes) {
    SettingsFileContent content;
    if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        read_line(bytes.substr(start, end - start), content);
        start = end + 1;
    }
    return content;
}

std::string format_settings(const Settings& settings) {
    std::string text;
    for (const Key& key : keys) {
        text += key_line(key, settings);
        text += '\n';
    }
    return text;
}

std::string rewrite_settings(std::string_view existing, const Settings& settings) {
    if (existing.starts_with(byte_order_mark)) existing.remove_prefix(byte_order_mark.size());
    const std::vector<Line> lines = split_lines(existing);
    constexpr std::size_t key_count = std::size(keys);
    constexpr std::size_t none = static_cast<std::size_t>(-1);

    // The first two lines are always the program's: a file that begins with good lines of
    // these keys has them replaced, in place.
    std::size_t first = 0;
    for (std::size_t k = 0; k < 2 && first < lines.size(); ++k) {
        const LineKey found = line_key(lines[first].text);
        Settings scratch;
        if (found.key != &keys[k] || !std::visit(Reader{scratch, found.value}, found.key->field)) {
            break;
        }
        ++first;
    }

    // For each key, the line reading takes (its last good line) and its last bad line.
    std::vector<std::size_t> taken(key_count, none);
    std::vector<std::size_t> last_bad(key_count, none);
    std::vector<const Key*> line_keys(lines.size(), nullptr);
    std::vector<bool> reads_as_is(lines.size(), false);
    for (std::size_t i = first; i < lines.size(); ++i) {
        const LineKey found = line_key(lines[i].text);
        if (!found.key) continue;
        line_keys[i] = found.key;
        const std::size_t k = key_index(found.key);
        Settings scratch = settings;
        if (std::visit(Reader{scratch, found.value}, found.key->field)) {
            taken[k] = i;
            reads_as_is[i] = scratch == settings;
        } else {
            last_bad[k] = i;
        }
    }
    // Where a key with no good line goes: after its last bad line, else at the end.
    std::vector<std::vector<std::size_t>> inserted_after(lines.size());
    std::vector<std::size_t> appended;
    for (std::size_t k = 2; k < key_count; ++k) {
        if (taken[k] != none) continue;
        if (last_bad[k] != none) {
            inserted_after[last_bad[k]].push_back(k);
        } else {
            appended.push_back(k);
        }
    }

    std::vector<std::pair<std::string, std::string_view>> out;
    out.emplace_back(key_line(keys[0], settings), "\n");
    out.emplace_back(key_line(keys[1], settings), "\n");
    for (std::size_t i = first; i < lines.size(); ++i) {
        const Key* key = line_keys[i];
        if (key && taken[key_index(key)] == i && !reads_as_is[i]) {
            out.emplace_back(key_line(*key, settings), lines[i].ending);
        } else {
            out.emplace_back(std::string(lines[i].text), lines[i].ending);
        }
        for (std::size_t k : inserted_after[i]) out.emplace_back(key_line(keys[k], settings), "\n");
    }
    for (std::size_t k : appended) out.emplace_back(key_line(keys[k], settings), "\n");

    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        text += out[i].first;
        // A last line without an ending keeps none, unless a line now follows it.
        text += out[i].second.empty() && i + 1 < out.size() ? std::string_view("\n")
                                                             : out[i].second;
    }
    return text;
}

Settings merge_settings(const Settings& file, const Settings& started_from,
                        const Settings& session) {
    Settings merged = session;
    // The first key, start with Windows, stays the session's.
    for (std::size_t k = 1; k < std::size(keys); ++k) {
        if (std::visit(Same{session, started_from}, keys[k].field)) {
            std::visit(Copy{merged, file}, keys[k].field);
        }
    }
    return merged;
}

std::size_t settings_head_length(std::string_view first_bytes, bool whole_file) {
    if (whole_file) return first_bytes.size();
    const std::size_t feed = first_bytes.find_last_of('\n');
    return feed == std::string_view::npos ? 0 : feed + 1;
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
