#include <windows.h>

#include "support/standin_fixture.h"

namespace {

// Holds the mutex the stand-ins hold while they read or change the state.
class Held {
  public:
    explicit Held(void* mutex) : mutex_(mutex) {
        if (mutex_) WaitForSingleObject(mutex_, INFINITE);
    }
    ~Held() {
        if (mutex_) ReleaseMutex(mutex_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

  private:
    void* mutex_;
};

}  // namespace

StandinMonitorsFile::StandinMonitorsFile(const std::string& name) {
    char temp[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp, n) + "tenebryx-standin-" + name + "-" +
            std::to_string(GetCurrentProcessId()) + ".txt";
    SetEnvironmentVariableA(STANDIN_MONITORS_VARIABLE, path_.c_str());
    mutex_ = CreateMutexA(nullptr, FALSE, standin_mutex_name(path_).c_str());
    set({});
}

StandinMonitorsFile::~StandinMonitorsFile() {
    {
        Held held(mutex_);
        DeleteFileA(path_.c_str());
        DeleteFileA(standin_log_path(path_).c_str());
    }
    if (mutex_) CloseHandle(mutex_);
}

void StandinMonitorsFile::set(const std::vector<StandinMonitor>& monitors,
                              const std::vector<std::string>& broken) {
    std::string text = format_monitors(monitors);
    for (const auto& path : broken) text += "broken " + path + "\n";
    Held held(mutex_);
    write_text_file(path_, text);
    write_text_file(standin_log_path(path_), "");
}

void StandinMonitorsFile::update(const std::function<void(std::vector<StandinMonitor>&)>& change) {
    Held held(mutex_);
    const std::string before = read_text_file(path_);
    auto all = parse_monitors(before);
    change(all);
    std::string text = format_monitors(all);
    for (const char* path : {"mc", "nv"}) {
        if (path_broken(before, path)) text += std::string("broken ") + path + "\n";
    }
    write_text_file(path_, text);
}

std::vector<StandinMonitor> StandinMonitorsFile::monitors() const {
    Held held(mutex_);
    return parse_monitors(read_text_file(path_));
}

StandinMonitor StandinMonitorsFile::monitor(const std::string& name) const {
    for (const auto& m : monitors()) {
        if (m.name == name) return m;
    }
    return {};
}

std::vector<StandinEvent> StandinMonitorsFile::events() const {
    Held held(mutex_);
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
    Held held(mutex_);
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

std::vector<StandinWrite> standin_writes(const StandinMonitorsFile& file,
                                         const std::string& monitor, const std::string& code) {
    std::vector<StandinWrite> out;
    for (const auto& e : file.events(monitor)) {
        if (e.event == "set" && e.details.size() == 3 && e.details[0] == code) {
            out.push_back({e.start_us, e.end_us, std::stoi(e.details[1]), e.details[2] == "ok"});
        }
        // 6e ok|fail, then the request: 51 84 03 code high low checksum.
        if (e.event == "i2c-write" && e.details.size() >= 8 && e.details[0] == "6e" &&
            e.details[4] == "03" && e.details[5] == code) {
            const int value =
                std::stoi(e.details[6], nullptr, 16) * 256 + std::stoi(e.details[7], nullptr, 16);
            out.push_back({e.start_us, e.end_us, value, e.details[1] == "ok"});
        }
    }
    return out;
}
