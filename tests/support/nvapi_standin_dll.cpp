// A stand-in for NVIDIA's nvapi64.dll: the query interface and the six functions the program
// uses, answering for the "nv" monitors of the test's state file. The I2C calls work at the
// byte level: a monitor at 0x37 parses the DDC/CI request, checks its checksum and prepares a
// reply with its own; a monitor at 0x50 serves its EDID. The structures are read at the byte
// offsets of the published layout, apart from the program's own declarations.
//
// Like a strict monitor, it has no reply for a read that comes less than 40 ms after the
// request. A monitor with a delay takes that long over each DDC/CI request. The gaps between
// transactions are left to the test to judge from the log: a monitor cannot tell which of the
// program's handles a transaction came from.
#include <windows.h>

#include <cstring>
#include <map>

#include "support/standin_dll.h"

namespace {

using Status = int;
constexpr Status OK = 0;
constexpr Status ERROR_GENERIC = -1;
constexpr Status INVALID_ARGUMENT = -5;
constexpr Status NVIDIA_DEVICE_NOT_FOUND = -6;
constexpr Status INCOMPATIBLE_STRUCT_VERSION = -9;
constexpr Status INSUFFICIENT_BUFFER = -165;

constexpr std::uint32_t I2C_INFO_V3 = 64 | (3u << 16);
constexpr std::uint32_t DISPLAY_IDS_V3 = 16 | (3u << 16);
constexpr std::int64_t REPLY_DELAY_US = 40'000;

// A GPU handle is an opaque pointer; ours encode the GPU index.
void* gpu_handle(int gpu) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7000 + gpu * 0x100));
}
int gpu_index(void* handle) {
    const auto v = reinterpret_cast<std::uintptr_t>(handle);
    if (v < 0x7000 || (v - 0x7000) % 0x100 != 0) return -1;
    return static_cast<int>((v - 0x7000) / 0x100);
}

// A monitor's place: its slot among the "nv" monitors of its GPU, in file order, so that ids
// stay the same when another monitor is unplugged.
int slot_of(const std::vector<StandinMonitor>& all, const StandinMonitor& monitor) {
    int slot = 0;
    for (const auto& m : all) {
        if (&m == &monitor) return slot;
        if (m.path == "nv" && m.gpu == monitor.gpu) ++slot;
    }
    return -1;
}
std::uint32_t display_id(int gpu, int slot) {
    return 0x80000000u | (gpu << 8) | slot;
}

StandinMonitor* by_output(std::vector<StandinMonitor>& all, int gpu, std::uint32_t output) {
    for (auto& m : all) {
        if (m.path == "nv" && m.gpu == gpu && output == (1u << slot_of(all, m))) return &m;
    }
    return nullptr;
}

// What each monitor remembers between calls: its prepared reply and its timing.
struct Bus {
    std::array<std::uint8_t, 11> reply{};
    bool reply_ready = false;
    std::int64_t request_end_us = 0;
    std::uint8_t edid_offset = 0;
};
std::map<std::string, Bus>& buses() {
    static std::map<std::string, Bus> b;
    return b;
}

// NV_I2C_INFO version 3, read at its published offsets.
struct I2cRequest {
    std::uint32_t version, display_mask, register_size, data_size, speed;
    std::int32_t speed_khz;
    std::uint8_t is_ddc_port, address;
    std::uint8_t* register_address;
    std::uint8_t* data;
};
template <class T>
T at(const void* base, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(base) + offset, sizeof value);
    return value;
}
I2cRequest unpack(const void* info) {
    return I2cRequest{at<std::uint32_t>(info, 0),  at<std::uint32_t>(info, 4),
                      at<std::uint32_t>(info, 24), at<std::uint32_t>(info, 40),
                      at<std::uint32_t>(info, 44), at<std::int32_t>(info, 48),
                      at<std::uint8_t>(info, 8),   at<std::uint8_t>(info, 9),
                      at<std::uint8_t*>(info, 16), at<std::uint8_t*>(info, 32)};
}
bool well_formed(const I2cRequest& r) {
    return r.version == I2C_INFO_V3 && r.speed == 0xFFFF && r.speed_khz >= 0 && r.speed_khz <= 6 &&
           r.is_ddc_port == 1 && (r.register_size == 0 || r.register_address) && r.data &&
           r.data_size > 0;
}

void log_i2c(std::int64_t start, const char* event, const std::string& name, std::uint8_t address,
             bool ok, std::span<const std::uint8_t> bytes = {}) {
    std::vector<std::string> details{hex_byte(address), ok ? "ok" : "fail"};
    for (auto b : bytes) details.push_back(hex_byte(b));
    log_standin_event(StandinEvent{start, standin_micros(), event, name, std::move(details)});
}

Status Initialize() {
    return OK;
}

Status EnumPhysicalGPUs(void** handles, std::uint32_t* count) {
    StandinGuard guard;
    if (!handles || !count) return INVALID_ARGUMENT;
    if (standin_path_broken("nv")) return NVIDIA_DEVICE_NOT_FOUND;
    int highest = -1;
    for (const auto& m : load_standin_monitors()) {
        if (m.path == "nv" && m.gpu > highest) highest = m.gpu;
    }
    *count = static_cast<std::uint32_t>(highest + 1);
    for (int g = 0; g <= highest && g < 64; ++g) handles[g] = gpu_handle(g);
    return OK;
}

Status GetConnectedDisplayIds(void* gpu, void* ids, std::uint32_t* count, std::uint32_t) {
    StandinGuard guard;
    const int g = gpu_index(gpu);
    if (g < 0 || !count) return INVALID_ARGUMENT;
    auto all = load_standin_monitors();
    std::vector<std::uint32_t> connected;
    for (const auto& m : all) {
        if (m.path == "nv" && m.gpu == g && m.present)
            connected.push_back(display_id(g, slot_of(all, m)));
    }
    if (!ids) {
        *count = static_cast<std::uint32_t>(connected.size());
        return OK;
    }
    if (*count < connected.size()) return INSUFFICIENT_BUFFER;
    auto* bytes = static_cast<std::uint8_t*>(ids);
    for (std::size_t i = 0; i < connected.size(); ++i) {
        std::uint8_t* entry = bytes + 16 * i;
        if (at<std::uint32_t>(entry, 0) != DISPLAY_IDS_V3) return INCOMPATIBLE_STRUCT_VERSION;
        const std::int32_t display_port = 8;
        const std::uint32_t flags = 1u << 6;  // connected
        std::memcpy(entry + 4, &display_port, 4);
        std::memcpy(entry + 8, &connected[i], 4);
        std::memcpy(entry + 12, &flags, 4);
    }
    *count = static_cast<std::uint32_t>(connected.size());
    return OK;
}

Status GetGpuAndOutputIdFromDisplayId(std::uint32_t id, void** gpu, std::uint32_t* output) {
    StandinGuard guard;
    if (!gpu || !output) return INVALID_ARGUMENT;
    auto all = load_standin_monitors();
    for (auto& m : all) {
        if (m.path != "nv" || !m.present) continue;
        const int slot = slot_of(all, m);
        if (display_id(m.gpu, slot) == id) {
            *gpu = gpu_handle(m.gpu);
            *output = 1u << slot;
            return OK;
        }
    }
    return INVALID_ARGUMENT;
}

Status I2CWrite(void* gpu, void* info) {
    const std::int64_t start = standin_micros();
    if (!info) return INVALID_ARGUMENT;
    {
        // A monitor's transfer time passes before it takes the request, with the lock free.
        standin_transfer_delay([gpu, info] {
            auto all = load_standin_monitors();
            const I2cRequest r = unpack(info);
            const StandinMonitor* m = by_output(all, gpu_index(gpu), r.display_mask);
            return m && r.address == 0x6E ? m->delay_ms : 0;
        });
    }
    StandinGuard guard;
    const I2cRequest r = unpack(info);
    if (!well_formed(r))
        return r.version != I2C_INFO_V3 ? INCOMPATIBLE_STRUCT_VERSION : INVALID_ARGUMENT;
    auto all = load_standin_monitors();
    StandinMonitor* m = by_output(all, gpu_index(gpu), r.display_mask);
    if (!m || !m->present) return INVALID_ARGUMENT;
    Bus& bus = buses()[m->name];
    std::vector<std::uint8_t> bytes(r.register_address, r.register_address + r.register_size);
    bytes.insert(bytes.end(), r.data, r.data + r.data_size);

    if (r.address == 0xA0) {  // sets the EDID read offset
        bus.edid_offset = bytes.empty() ? 0 : bytes[0];
        log_i2c(start, "i2c-write", m->name, r.address, true, bytes);
        return OK;
    }
    if (r.address != 0x6E) return ERROR_GENERIC;
    const DdcAnswer answer = answer_ddc_request(*m, bytes);
    const bool ok = answer.accepted;
    bus.reply_ready = ok && answer.reply.has_value();
    if (bus.reply_ready) bus.reply = *answer.reply;
    if (answer.changed) save_standin_monitors(all);  // a Set changed the monitor
    log_i2c(start, "i2c-write", m->name, r.address, ok, bytes);
    bus.request_end_us = standin_micros();
    return ok ? OK : ERROR_GENERIC;
}

Status I2CRead(void* gpu, void* info) {
    StandinGuard guard;
    const std::int64_t start = standin_micros();
    if (!info) return INVALID_ARGUMENT;
    const I2cRequest r = unpack(info);
    if (!well_formed(r))
        return r.version != I2C_INFO_V3 ? INCOMPATIBLE_STRUCT_VERSION : INVALID_ARGUMENT;
    auto all = load_standin_monitors();
    StandinMonitor* m = by_output(all, gpu_index(gpu), r.display_mask);
    if (!m || !m->present) return INVALID_ARGUMENT;
    Bus& bus = buses()[m->name];

    if (r.address == 0xA0) {
        if (r.register_size > 0) bus.edid_offset = r.register_address[0];
        const auto edid = standin_edid(*m);
        for (std::uint32_t i = 0; i < r.data_size; ++i)
            r.data[i] = edid[(bus.edid_offset + i) % edid.size()];
        log_i2c(start, "i2c-read", m->name, r.address, true);
        return OK;
    }
    if (r.address != 0x6E && r.address != 0x6F) return ERROR_GENERIC;
    const bool ok = bus.reply_ready && !m->failing && r.register_size == 0 &&
                    start - bus.request_end_us >= REPLY_DELAY_US;
    if (ok)
        std::memcpy(r.data, bus.reply.data(), std::min<std::size_t>(r.data_size, bus.reply.size()));
    bus.reply_ready = false;
    log_i2c(start, "i2c-read", m->name, r.address, ok);
    return ok ? OK : ERROR_GENERIC;
}

}  // namespace

extern "C" __declspec(dllexport) void* nvapi_QueryInterface(unsigned int id) {
    switch (id) {
        case 0x0150E828:
            return reinterpret_cast<void*>(&Initialize);
        case 0xE5AC921F:
            return reinterpret_cast<void*>(&EnumPhysicalGPUs);
        case 0x0078DBA2:
            return reinterpret_cast<void*>(&GetConnectedDisplayIds);
        case 0x112BA1A5:
            return reinterpret_cast<void*>(&GetGpuAndOutputIdFromDisplayId);
        case 0x2FDE12C5:
            return reinterpret_cast<void*>(&I2CRead);
        case 0xE812EB07:
            return reinterpret_cast<void*>(&I2CWrite);
        default:
            return nullptr;
    }
}
