#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "base/number_text.h"
#include "base/system_library.h"
#include "ddc/ddc_ci.h"
#include "ddc/ddc_ci_channel.h"
#include "ddc/ddc_paths.h"
#include "ddc/edid.h"
#include "ddc/monitor_identity.h"

namespace {

// NVAPI is reached through the single export nvapi_QueryInterface, which hands out each
// function by its published id. Ids, structures and constants are declared here from NVIDIA's
// public NVAPI reference.
constexpr std::uint32_t ID_INITIALIZE = 0x0150E828;
constexpr std::uint32_t ID_ENUM_PHYSICAL_GPUS = 0xE5AC921F;
constexpr std::uint32_t ID_GPU_GET_CONNECTED_DISPLAY_IDS = 0x0078DBA2;
constexpr std::uint32_t ID_SYS_GET_GPU_AND_OUTPUT_ID_FROM_DISPLAY_ID = 0x112BA1A5;
constexpr std::uint32_t ID_I2C_READ = 0x2FDE12C5;
constexpr std::uint32_t ID_I2C_WRITE = 0xE812EB07;

constexpr std::size_t MAX_PHYSICAL_GPUS = 64;

using NvStatus = std::int32_t;
constexpr NvStatus NV_OK = 0;
using NvGpuHandle = void*;

// A versioned structure carries its size in the low 16 bits and its version above.
constexpr std::uint32_t struct_version(std::size_t size, std::uint32_t version) {
    return static_cast<std::uint32_t>(size) | (version << 16);
}

// NV_I2C_INFO, version 3.
struct NvI2cInfoV3 {
    std::uint32_t version;
    std::uint32_t display_mask;      // the display's output id
    std::uint8_t is_ddc_port;        // 1: the display's DDC bus
    std::uint8_t device_address;     // 8-bit form: the 7-bit address shifted left by one
    std::uint8_t* register_address;  // sent before the data; may be null
    std::uint32_t register_address_size;
    std::uint8_t* data;
    std::uint32_t data_size;
    std::uint32_t speed_deprecated;  // must be I2C_SPEED_DEPRECATED
    std::int32_t speed_khz;          // an I2C speed enum value
    std::uint8_t port_id;
    std::uint32_t is_port_id_set;
};
static_assert(sizeof(NvI2cInfoV3) == 64);
static_assert(offsetof(NvI2cInfoV3, register_address) == 16);
static_assert(offsetof(NvI2cInfoV3, data) == 32);
static_assert(offsetof(NvI2cInfoV3, speed_khz) == 48);
static_assert(offsetof(NvI2cInfoV3, is_port_id_set) == 56);
constexpr std::uint32_t I2C_SPEED_DEPRECATED = 0xFFFF;
constexpr std::int32_t I2C_SPEED_100KHZ = 4;  // the standard DDC bus rate

// NV_GPU_DISPLAYIDS, version 3.
struct NvDisplayIds {
    std::uint32_t version;
    std::int32_t connector_type;
    std::uint32_t display_id;
    std::uint32_t flags;
};
static_assert(sizeof(NvDisplayIds) == 16);

using QueryInterfaceFn = void* (*)(std::uint32_t id);
using InitializeFn = NvStatus (*)();
using EnumPhysicalGpusFn = NvStatus (*)(NvGpuHandle* gpus, std::uint32_t* count);
using GetConnectedDisplayIdsFn = NvStatus (*)(NvGpuHandle gpu, NvDisplayIds* ids,
                                              std::uint32_t* count, std::uint32_t flags);
using GetGpuAndOutputIdFn = NvStatus (*)(std::uint32_t display_id, NvGpuHandle* gpu,
                                         std::uint32_t* output_id);
using I2cFn = NvStatus (*)(NvGpuHandle gpu, NvI2cInfoV3* info);

struct Nvapi {
    InitializeFn initialize = nullptr;
    EnumPhysicalGpusFn enum_physical_gpus = nullptr;
    GetConnectedDisplayIdsFn connected_display_ids = nullptr;
    GetGpuAndOutputIdFn gpu_and_output_id = nullptr;
    I2cFn i2c_read = nullptr;
    I2cFn i2c_write = nullptr;
    bool initialised = false;

    [[nodiscard]] bool complete() const {
        return initialize && enum_physical_gpus && connected_display_ids && gpu_and_output_id &&
               i2c_read && i2c_write;
    }
};

template <class Fn>
Fn query(QueryInterfaceFn query_interface, std::uint32_t id) {
    return reinterpret_cast<Fn>(reinterpret_cast<std::uintptr_t>(query_interface(id)));
}

// The library and its functions are loaded when first needed and kept for the life of the
// process; a failed load or initialisation is tried again at the next enumeration.
const Nvapi* nvapi() {
    static std::mutex guard;
    static std::optional<Nvapi> api;
    std::lock_guard lock(guard);
    if (!api) {
        const SystemLibrary library = SystemLibrary::load(L"nvapi64.dll");
        const auto query_interface = library.function<QueryInterfaceFn>("nvapi_QueryInterface");
        if (!query_interface) return nullptr;
        Nvapi n;
        n.initialize = query<InitializeFn>(query_interface, ID_INITIALIZE);
        n.enum_physical_gpus = query<EnumPhysicalGpusFn>(query_interface, ID_ENUM_PHYSICAL_GPUS);
        n.connected_display_ids =
            query<GetConnectedDisplayIdsFn>(query_interface, ID_GPU_GET_CONNECTED_DISPLAY_IDS);
        n.gpu_and_output_id = query<GetGpuAndOutputIdFn>(
            query_interface, ID_SYS_GET_GPU_AND_OUTPUT_ID_FROM_DISPLAY_ID);
        n.i2c_read = query<I2cFn>(query_interface, ID_I2C_READ);
        n.i2c_write = query<I2cFn>(query_interface, ID_I2C_WRITE);
        if (!n.complete()) return nullptr;
        api = n;
    }
    if (!api->initialised) api->initialised = api->initialize() == NV_OK;
    return api->initialised ? &*api : nullptr;
}

Failure<DdcError> nvapi_error(NvStatus status) {
    return fail(
        DdcError{DdcError::Source::Nvapi, status, "NVAPI status " + std::to_string(status)});
}

// A physical GPU; its displays share it and the last of them lets it go.
struct NvGpu {
    NvGpuHandle handle;
};

// One display's DDC bus through NvAPI_I2CWrite and NvAPI_I2CRead.
class NvapiI2cBus final : public I2cBus {
  public:
    NvapiI2cBus(const Nvapi& api, std::shared_ptr<const NvGpu> gpu, std::uint32_t output_id)
        : api_(api), gpu_(std::move(gpu)), output_id_(output_id) {}

    DdcStatus write(std::uint8_t address, std::span<const std::uint8_t> offset,
                    std::span<const std::uint8_t> data) override {
        Buffers b(offset, data.size());
        std::copy(data.begin(), data.end(), b.data.begin());
        NvI2cInfoV3 info = describe(address, b);
        if (const NvStatus s = api_.i2c_write(gpu_->handle, &info); s != NV_OK)
            return nvapi_error(s);
        return {};
    }

    DdcStatus read(std::uint8_t address, std::span<const std::uint8_t> offset,
                   std::span<std::uint8_t> data) override {
        Buffers b(offset, data.size());
        NvI2cInfoV3 info = describe(address, b);
        if (const NvStatus s = api_.i2c_read(gpu_->handle, &info); s != NV_OK)
            return nvapi_error(s);
        std::copy(b.data.begin(), b.data.end(), data.begin());
        return {};
    }

  private:
    // Writable copies: the structure takes non-const pointers.
    struct Buffers {
        Buffers(std::span<const std::uint8_t> offset_bytes, std::size_t data_size)
            : offset(offset_bytes.begin(), offset_bytes.end()), data(data_size) {}
        std::vector<std::uint8_t> offset;
        std::vector<std::uint8_t> data;
    };

    NvI2cInfoV3 describe(std::uint8_t address, Buffers& b) const {
        NvI2cInfoV3 info{};
        info.version = struct_version(sizeof(NvI2cInfoV3), 3);
        info.display_mask = output_id_;
        info.is_ddc_port = 1;
        info.device_address = static_cast<std::uint8_t>(address << 1);
        info.register_address = b.offset.empty() ? nullptr : b.offset.data();
        info.register_address_size = static_cast<std::uint32_t>(b.offset.size());
        info.data = b.data.data();
        info.data_size = static_cast<std::uint32_t>(b.data.size());
        info.speed_deprecated = I2C_SPEED_DEPRECATED;
        info.speed_khz = I2C_SPEED_100KHZ;
        return info;
    }

    const Nvapi& api_;
    std::shared_ptr<const NvGpu> gpu_;
    std::uint32_t output_id_;
};

std::vector<NvDisplayIds> connected_displays(const Nvapi& api, NvGpuHandle gpu) {
    std::uint32_t count = 0;
    if (api.connected_display_ids(gpu, nullptr, &count, 0) != NV_OK || count == 0) return {};
    std::vector<NvDisplayIds> ids(count);
    for (auto& id : ids) id.version = struct_version(sizeof(NvDisplayIds), 3);
    if (api.connected_display_ids(gpu, ids.data(), &count, 0) != NV_OK) return {};
    ids.resize(std::min<std::size_t>(count, ids.size()));
    return ids;
}

EdidInfo read_edid(I2cBus& bus) {
    std::array<std::uint8_t, EDID_BLOCK_SIZE> edid{};
    const std::array<std::uint8_t, 1> start{0};
    if (!bus.read(EDID_ADDRESS, start, edid).ok()) return {};
    return parse_edid(edid);
}

}  // namespace

std::vector<DdcDisplay> nvapi_displays() {
    const Nvapi* api = nvapi();
    if (!api) return {};
    std::array<NvGpuHandle, MAX_PHYSICAL_GPUS> gpus{};
    std::uint32_t gpu_count = 0;
    if (api->enum_physical_gpus(gpus.data(), &gpu_count) != NV_OK) return {};
    gpu_count = std::min<std::uint32_t>(gpu_count, MAX_PHYSICAL_GPUS);

    std::map<NvGpuHandle, std::shared_ptr<const NvGpu>> shared;
    std::vector<DdcDisplay> displays;
    for (std::uint32_t g = 0; g < gpu_count; ++g) {
        for (const NvDisplayIds& id : connected_displays(*api, gpus[g])) {
            NvGpuHandle owner = nullptr;
            std::uint32_t output_id = 0;
            if (api->gpu_and_output_id(id.display_id, &owner, &output_id) != NV_OK) continue;
            auto& gpu = shared[owner];
            if (!gpu) gpu = std::make_shared<const NvGpu>(NvGpu{owner});
            auto bus = std::make_unique<NvapiI2cBus>(*api, gpu, output_id);
            const EdidInfo edid = read_edid(*bus);
            std::string description = describe_edid(edid);
            // Without an EDID the monitor is known by its place: the GPU and its output.
            const std::string path =
                "NVAPI\\GPU" + std::to_string(g) + "\\Output" + hex_text(output_id, 8);
            MonitorIdentity identity = make_identity(edid, path, description);
            displays.emplace_back(
                DdcBackend::Nvapi, std::move(description),
                std::make_unique<DdcCiChannel>(std::move(bus), system_ddc_clock()),
                std::move(identity));
        }
    }
    return displays;
}
