#pragma once
// The test's side of the stand-in monitors: a state file of this process's own, named to the
// stand-ins through the environment (children inherit it), and the log of what they did.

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
        auto all = monitors();
        for (auto& m : all) {
            if (m.name == name) change(m);
        }
        std::string text = format_monitors(all);
        const std::string before = read_text_file(path_);
        for (const char* path : {"mc", "nv"}) {
            if (path_broken(before, path)) text += std::string("broken ") + path + "\n";
        }
        write_text_file(path_, text);
    }

    [[nodiscard]] std::vector<StandinEvent> events() const;
    // The events about one monitor only.
    [[nodiscard]] std::vector<StandinEvent> events(const std::string& monitor) const;
    void clear_events();
    // The log as the stand-ins wrote it, for a failure's message.
    [[nodiscard]] std::string log() const;
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

[[nodiscard]] StandinMonitor mc_monitor(const std::string& name, std::uint16_t brightness = 50,
                                        std::uint16_t contrast = 50);
[[nodiscard]] StandinMonitor nv_monitor(const std::string& name, std::uint16_t brightness = 50,
                                        std::uint16_t contrast = 50, int gpu = 0);
