#include "support/standin_monitors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

bool StandinMonitor::refuses(std::uint8_t code) const {
    return std::find(refused.begin(), refused.end(), code) != refused.end();
}

std::uint16_t* StandinMonitor::value(std::uint8_t code) {
    if (code == 0x10) return &brightness;
    if (code == 0x12) return &contrast;
    return nullptr;
}

std::uint16_t StandinMonitor::maximum(std::uint8_t code) const {
    return code == 0x10 ? brightness_max : code == 0x12 ? contrast_max : 0;
}

std::string format_monitors(const std::vector<StandinMonitor>& monitors) {
    std::string text;
    for (const auto& m : monitors) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s name=%s brightness=%u/%u contrast=%u/%u failing=%d present=%d gpu=%d "
                      "delay=%d write_failures=%d product=%u serial=%lu display=%d",
                      m.path.c_str(), m.name.c_str(), m.brightness, m.brightness_max, m.contrast,
                      m.contrast_max, m.failing ? 1 : 0, m.present ? 1 : 0, m.gpu, m.delay_ms,
                      m.write_failures, m.product, static_cast<unsigned long>(m.serial), m.display);
        text += line;
        if (!m.refused.empty()) {
            text += " refuse=";
            for (std::size_t i = 0; i < m.refused.size(); ++i) {
                char code[8];
                std::snprintf(code, sizeof code, "%s%02x", i ? "," : "", m.refused[i]);
                text += code;
            }
        }
        text += "\n";
    }
    return text;
}

namespace {

void parse_pair(const std::string& text, std::uint16_t& value, std::uint16_t& maximum) {
    unsigned v = 0, m = 0;
    const int n = std::sscanf(text.c_str(), "%u/%u", &v, &m);
    if (n >= 1) value = static_cast<std::uint16_t>(v);
    if (n == 2) maximum = static_cast<std::uint16_t>(m);
}

}  // namespace

std::vector<StandinMonitor> parse_monitors(std::string_view text) {
    std::vector<StandinMonitor> monitors;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || (word != "mc" && word != "nv")) continue;
        StandinMonitor m;
        m.path = word;
        while (words >> word) {
            const auto eq = word.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = word.substr(0, eq);
            const std::string value = word.substr(eq + 1);
            if (key == "name") m.name = value;
            if (key == "brightness") parse_pair(value, m.brightness, m.brightness_max);
            if (key == "contrast") parse_pair(value, m.contrast, m.contrast_max);
            if (key == "failing") m.failing = value == "1";
            if (key == "present") m.present = value == "1";
            if (key == "gpu") m.gpu = std::atoi(value.c_str());
            if (key == "delay") m.delay_ms = std::atoi(value.c_str());
            if (key == "write_failures") m.write_failures = std::atoi(value.c_str());
            if (key == "product")
                m.product = static_cast<std::uint16_t>(std::strtoul(value.c_str(), nullptr, 10));
            if (key == "serial")
                m.serial = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
            if (key == "display") m.display = std::atoi(value.c_str());
            if (key == "refuse") {
                std::istringstream codes(value);
                std::string code;
                while (std::getline(codes, code, ',')) {
                    m.refused.push_back(static_cast<std::uint8_t>(std::stoul(code, nullptr, 16)));
                }
            }
        }
        monitors.push_back(m);
    }
    return monitors;
}

bool path_broken(std::string_view text, std::string_view path) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, second;
        if (words >> first >> second && first == "broken" && second == path) return true;
    }
    return false;
}

DdcAnswer answer_ddc_request(StandinMonitor& monitor, std::span<const std::uint8_t> request) {
    DdcAnswer answer;
    if (!monitor.present || monitor.failing || request.size() < 3) return answer;
    // Source address, then a length byte with its high bit set and that many data bytes.
    if (request[0] != 0x51 || (request[1] & 0x80) == 0) return answer;
    const std::size_t length = request[1] & 0x7F;
    if (request.size() != 2 + length + 1) return answer;
    std::uint8_t sum = 0x6E;  // the destination address counts in the checksum
    for (std::size_t i = 0; i + 1 < request.size(); ++i) sum ^= request[i];
    if (sum != request.back()) return answer;

    const std::uint8_t opcode = request[2];
    if (opcode == 0x01 && length == 2) {
        const std::uint8_t code = request[3];
        const std::uint16_t* v = monitor.value(code);
        const bool supported = v && !monitor.refuses(code);
        const std::uint16_t current = supported ? *v : 0;
        const std::uint16_t maximum = supported ? monitor.maximum(code) : 0;
        std::array<std::uint8_t, 11> reply{0x6E,
                                           0x88,
                                           0x02,
                                           static_cast<std::uint8_t>(supported ? 0x00 : 0x01),
                                           code,
                                           0x00,
                                           static_cast<std::uint8_t>(maximum >> 8),
                                           static_cast<std::uint8_t>(maximum & 0xFF),
                                           static_cast<std::uint8_t>(current >> 8),
                                           static_cast<std::uint8_t>(current & 0xFF),
                                           0};
        std::uint8_t check = 0x50;
        for (int i = 0; i < 10; ++i) check ^= reply[i];
        reply[10] = check;
        answer.accepted = true;
        answer.reply = reply;
        return answer;
    }
    if (opcode == 0x03 && length == 4) {
        if (monitor.write_failures > 0) {  // a write that fails this time, not for ever
            --monitor.write_failures;
            answer.changed = true;
            return answer;
        }
        const std::uint8_t code = request[3];
        std::uint16_t* v = monitor.value(code);
        // A monitor silently ignores a Set for a feature it does not have.
        if (v && !monitor.refuses(code))
            *v = static_cast<std::uint16_t>(request[4] << 8 | request[5]);
        answer.accepted = true;
        answer.changed = true;
        return answer;
    }
    return answer;
}

std::array<std::uint8_t, 128> standin_edid(const StandinMonitor& monitor) {
    std::array<std::uint8_t, 128> e{};
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), e.begin());
    // Manufacturer "TNB": three 5-bit letters, 'A' = 1.
    const unsigned packed = (('T' - '@') << 10) | (('N' - '@') << 5) | ('B' - '@');
    e[8] = static_cast<std::uint8_t>(packed >> 8);
    e[9] = static_cast<std::uint8_t>(packed & 0xFF);
    e[10] = static_cast<std::uint8_t>(monitor.product & 0xFF);  // little-endian
    e[11] = static_cast<std::uint8_t>(monitor.product >> 8);
    for (int i = 0; i < 4; ++i) e[12 + i] = static_cast<std::uint8_t>(monitor.serial >> (8 * i));
    e[18] = 1;  // EDID 1.4
    e[19] = 4;
    // First descriptor: monitor name, ended by a line feed and padded with spaces.
    std::uint8_t* d = &e[54];
    d[3] = 0xFC;
    std::size_t i = 0;
    for (; i < monitor.name.size() && i < 13; ++i)
        d[5 + i] = static_cast<std::uint8_t>(monitor.name[i]);
    if (i < 13) d[5 + i++] = 0x0A;
    for (; i < 13; ++i) d[5 + i] = 0x20;
    std::uint8_t sum = 0;
    for (int k = 0; k < 127; ++k) sum = static_cast<std::uint8_t>(sum + e[k]);
    e[127] = static_cast<std::uint8_t>(0x100 - sum);
    return e;
}

std::string standin_mutex_name(const std::string& state_path) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : state_path) {
        hash ^= static_cast<std::uint8_t>(std::tolower(c));
        hash *= 16777619u;
    }
    char name[40];
    std::snprintf(name, sizeof name, "TenebryxStandinMonitors-%08x", hash);
    return name;
}

std::string format_event(const StandinEvent& event) {
    std::string line = std::to_string(event.start_us) + " " + std::to_string(event.end_us) + " " +
                       event.event + " " + event.monitor;
    for (const auto& d : event.details) line += " " + d;
    return line + "\n";
}

std::vector<StandinEvent> parse_events(std::string_view text) {
    std::vector<StandinEvent> events;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        StandinEvent e;
        if (!(words >> e.start_us >> e.end_us >> e.event >> e.monitor)) continue;
        std::string d;
        while (words >> d) e.details.push_back(d);
        events.push_back(e);
    }
    return events;
}

std::string read_text_file(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

namespace {

bool put(const std::string& path, const char* mode, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool write_text_file(const std::string& path, std::string_view text) {
    return put(path, "wb", text);
}
bool append_text_file(const std::string& path, std::string_view text) {
    return put(path, "ab", text);
}
