#include <windows.h>

#include "support/standin_fixture.h"

StandinMonitorsFile::StandinMonitorsFile(const std::string& name) {
    char temp[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp, n) + "tenebryx-standin-" + name + "-" +
            std::to_string(GetCurrentProcessId()) + ".txt";
    SetEnvironmentVariableA(STANDIN_MONITORS_VARIABLE, path_.c_str());
    set({});
}

StandinMonitorsFile::~StandinMonitorsFile() {
    DeleteFileA(path_.c_str());
    DeleteFileA(standin_log_path(path_).c_str());
}

void StandinMonitorsFile::set(const std::vector<StandinMonitor>& monitors,
                              const std::vector<std::string>& broken) {
    std::string text = format_monitors(monitors);
    for (const auto& path : broken) text += "broken " + path + "\n";
    write_text_file(path_, text);
    clear_events();
}

std::vector<StandinMonitor> StandinMonitorsFile::monitors() const {
    return parse_monitors(read_text_file(path_));
}

StandinMonitor StandinMonitorsFile::monitor(const std::string& name) const {
    for (const auto& m : monitors()) {
        if (m.name == name) return m;
    }
    return {};
}

std::vector<StandinEvent> StandinMonitorsFile::events() const {
    return parse_events(read_text_file(standin_log_path(path_)));
}

std::vector<StandinEvent> StandinMonitorsFile::events(const std::string& monitor) const {
    std::vector<StandinEvent> mine;
    for (const auto& e : events()) {
        if (e.monitor == monitor) mine.push_back(e);
    }
    return mine;
}

void StandinMonitorsFile::clear_events() {
    write_text_file(standin_log_path(path_), "");
}

std::string StandinMonitorsFile::log() const {
    return read_text_file(standin_log_path(path_));
}

StandinMonitor mc_monitor(const std::string& name, std::uint16_t brightness,
                          std::uint16_t contrast) {
    StandinMonitor m;
    m.path = "mc";
    m.name = name;
    m.brightness = brightness;
    m.contrast = contrast;
    return m;
}

StandinMonitor nv_monitor(const std::string& name, std::uint16_t brightness, std::uint16_t contrast,
                          int gpu) {
    StandinMonitor m = mc_monitor(name, brightness, contrast);
    m.path = "nv";
    m.gpu = gpu;
    return m;
}
