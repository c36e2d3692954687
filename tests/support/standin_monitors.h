#pragma once
// The monitors our stand-in dxva2.dll and nvapi64.dll simulate, the DDC/CI bytes they answer
// with, and the two small files through which a test sets their state and reads what happened.
//
// This code is written apart from the program's own DDC/CI code on purpose: the stand-ins
// judge the program's bytes, so they must not share its mistakes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct StandinMonitor {
    std::string path = "mc";  // "mc": Monitor Configuration (dxva2.dll); "nv": NVAPI (nvapi64.dll)
    std::string name = "Monitor";  // one word, at most 13 characters
    int gpu = 0;                   // "nv": the GPU it is connected to
    std::uint16_t brightness = 50;
    std::uint16_t brightness_max = 100;
    std::uint16_t contrast = 50;
    std::uint16_t contrast_max = 100;
    std::vector<std::uint8_t> refused;  // VCP codes answered with "unsupported"
    bool failing = false;               // every VCP transaction fails
    int write_failures = 0;             // this many of the next Set requests fail
    bool present = true;                // false: unplugged; not listed, its handles fail
    int delay_ms = 0;                   // every transfer takes at least this long; held: see below
    std::uint16_t product = 0x1234;     // EDID product code
    std::uint32_t serial = 0;           // EDID serial number
    // "mc": the display monitor it hangs on: 0 the primary one, N the display "\\.\DISPLAYN".
    int display = 0;

    [[nodiscard]] bool refuses(std::uint8_t code) const;
    // The current value and the maximum of a feature; nullptr for one it does not have.
    std::uint16_t* value(std::uint8_t code);
    [[nodiscard]] std::uint16_t maximum(std::uint8_t code) const;
};

// A monitor's delay_ms that holds every transfer until the delay is changed, so that a test
// decides when the monitor answers.
inline constexpr int standin_held = -1;

// One line per monitor: "mc name=A brightness=70/100 contrast=55/100 refuse=10 failing=0
// present=1 gpu=0 delay=0 write_failures=0 product=4660 serial=0 display=0". Unknown words are
// ignored.
[[nodiscard]] std::string format_monitors(const std::vector<StandinMonitor>& monitors);
[[nodiscard]] std::vector<StandinMonitor> parse_monitors(std::string_view text);
// A line "broken mc" or "broken nv" makes that path fail as a whole: the Monitor Configuration
// count call, or the NVAPI GPU enumeration.
[[nodiscard]] bool path_broken(std::string_view text, std::string_view path);

// DDC/CI at the byte level, as a monitor at address 0x37 sees it. `request` is what follows
// the address byte (source address first). A Get request yields the 11-byte reply to be read
// next; a Set request changes the value and yields nothing. `accepted` is false for a message
// the monitor ignores (bad checksum, unknown opcode, monitor failing, a write set to fail);
// `changed` says the monitor's state must be saved.
struct DdcAnswer {
    bool accepted = false;
    bool changed = false;
    std::optional<std::array<std::uint8_t, 11>> reply;
};
[[nodiscard]] DdcAnswer answer_ddc_request(StandinMonitor& monitor,
                                           std::span<const std::uint8_t> request);

// A valid 128-byte EDID base block naming the monitor: manufacturer "TNB", its product code,
// serial number and name.
[[nodiscard]] std::array<std::uint8_t, 128> standin_edid(const StandinMonitor& monitor);

// What a stand-in did, one line each: "<start us> <end us> <event> <monitor> <details...>".
// Events: "destroy", "get <code> ok|fail", "set <code> <value> ok|fail" (dxva2); "i2c-write
// <address> ok|fail <hex bytes>" and "i2c-read <address> ok|fail" (nvapi64, 8-bit addresses).
// Codes and bytes are two hex digits.
struct StandinEvent {
    std::int64_t start_us = 0;
    std::int64_t end_us = 0;
    std::string event;
    std::string monitor;
    std::vector<std::string> details;
};
[[nodiscard]] std::string format_event(const StandinEvent& event);
[[nodiscard]] std::vector<StandinEvent> parse_events(std::string_view text);

// The name of the mutex that every process touching the state file or its log holds while it
// does: the test and the stand-ins inside the program change the file from several threads
// and processes at once.
[[nodiscard]] std::string standin_mutex_name(const std::string& state_path);

// Where the state lives: the file named by this environment variable, or the default.
inline constexpr const char* STANDIN_MONITORS_VARIABLE = "TENEBRYX_STANDIN_MONITORS";
inline constexpr const char* STANDIN_MONITORS_DEFAULT = "C:\\tenebryx-standin-monitors.txt";
[[nodiscard]] inline std::string standin_log_path(const std::string& state_path) {
    return state_path + ".log";
}

// Whole-file helpers; a missing file reads as empty.
[[nodiscard]] std::string read_text_file(const std::string& path);
bool write_text_file(const std::string& path, std::string_view text);
bool append_text_file(const std::string& path, std::string_view text);
