#pragma once
// The test's side of the stand-in monitors: a state file of this process's own, named to the
// stand-ins through the environment (children inherit it), and the log of what they did.

#include <functional>
#include <string>
#include <vector>

#include "support/standin_monitors.h"

class StandinMonitorsFile {
  public:
    // A fresh file in the temporary directory, with no monitors and an empty log.
    explicit StandinMonitorsFile(const std::string& name);
    ~StandinMonitorsFile();
    StandinMonitorsFile(const StandinMonitorsFile&) = delete;
    StandinMonitorsFile& operator=(const StandinMonitorsFile&) = delete;

    // Replaces every monitor and empties the log; `broken` names paths that fail as a whole
    // ("mc", "nv").
    void set(const std::vector<StandinMonitor>& monitors,
             const std::vector<std::string>& broken = {});
    [[nodiscard]] std::vector<StandinMonitor> monitors() const;
    // The monitor of that name; a default one when there is none.
    [[nodiscard]] StandinMonitor monitor(const std::string& name) const;
    // Changes one monitor in place, keeping the log and the broken paths.
    template <class Change>
    void change(const std::string& name, Change change) {
        update([&](std::vector<StandinMonitor>& all) {
            for (auto& m : all) {
                if (m.name == name) change(m);
            }
        });
    }
    // Changes the monitors in place, keeping the log and the broken paths, while holding the
    // lock the stand-ins hold: a change is never lost to a write of theirs.
    void update(const std::function<void(std::vector<StandinMonitor>&)>& change);

    [[nodiscard]] std::vector<StandinEvent> events() const;
    // The events about one monitor only.
    [[nodiscard]] std::vector<StandinEvent> events(const std::string& monitor) const;
    void clear_events();
    // The log as the stand-ins wrote it, for a failure's message.
    [[nodiscard]] std::string log() const;
    [[nodiscard]] const std::string& path() const { return path_; }

  private:
    std::string path_;
    void* mutex_ = nullptr;
};

[[nodiscard]] StandinMonitor mc_monitor(const std::string& name, std::uint16_t brightness = 50,
                                        std::uint16_t contrast = 50);
[[nodiscard]] StandinMonitor nv_monitor(const std::string& name, std::uint16_t brightness = 50,
                                        std::uint16_t contrast = 50, int gpu = 0);

// The monitor, hung on the display "\\.\DISPLAYN" (see StandinMonitor::display).
[[nodiscard]] inline StandinMonitor on_display(StandinMonitor monitor, int display) {
    monitor.display = display;
    return monitor;
}

// A write to one feature of a monitor as the stand-ins logged it, on either path (a Set VCP
// Feature request on the NVAPI path's bus).
struct StandinWrite {
    std::int64_t start_us = 0;
    std::int64_t end_us = 0;
    int value = 0;
    bool ok = false;
};
// `code`: the feature as two hex digits, "10" brightness, "12" contrast.
[[nodiscard]] std::vector<StandinWrite> standin_writes(const StandinMonitorsFile& file,
                                                       const std::string& monitor,
                                                       const std::string& code = "10");
