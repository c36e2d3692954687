#include <windows.h>

#include <d3d11.h>
#include <dxgi1_2.h>

#include <memory>

#include "base/handles_win32.h"
#include "base/system_library.h"
#include "engine/duplication_errors.h"
#include "engine/duplication_sampler.h"
#include "engine/gpu_mean_win32.h"

static_assert(duplication_errors::not_implemented == static_cast<std::uint32_t>(E_NOTIMPL));
static_assert(duplication_errors::access_denied == static_cast<std::uint32_t>(E_ACCESSDENIED));
static_assert(duplication_errors::unsupported ==
              static_cast<std::uint32_t>(DXGI_ERROR_UNSUPPORTED));
static_assert(duplication_errors::device_removed ==
              static_cast<std::uint32_t>(DXGI_ERROR_DEVICE_REMOVED));
static_assert(duplication_errors::not_currently_available ==
              static_cast<std::uint32_t>(DXGI_ERROR_NOT_CURRENTLY_AVAILABLE));
static_assert(duplication_errors::access_lost ==
              static_cast<std::uint32_t>(DXGI_ERROR_ACCESS_LOST));
static_assert(duplication_errors::wait_timeout ==
              static_cast<std::uint32_t>(DXGI_ERROR_WAIT_TIMEOUT));
static_assert(duplication_errors::session_disconnected ==
              static_cast<std::uint32_t>(DXGI_ERROR_SESSION_DISCONNECTED));

namespace {

// Direct3D is loaded only when the duplication is first asked for: the manual modes never
// load it at all.
HRESULT create_dxgi_factory(IDXGIFactory1** factory) {
    static const auto create =
        SystemLibrary::load(L"dxgi.dll")
            .function<HRESULT(WINAPI*)(REFIID, void**)>("CreateDXGIFactory1");
    if (!create) return E_NOTIMPL;
    return create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(factory));
}

using CreateDevice = HRESULT(WINAPI*)(IDXGIAdapter*, D3D_DRIVER_TYPE, HMODULE, UINT,
                                      const D3D_FEATURE_LEVEL*, UINT, UINT, ID3D11Device**,
                                      D3D_FEATURE_LEVEL*, ID3D11DeviceContext**);

HRESULT create_device(IDXGIAdapter* adapter, ID3D11Device** device, ID3D11DeviceContext** context) {
    static const auto create =
        SystemLibrary::load(L"d3d11.dll").function<CreateDevice>("D3D11CreateDevice");
    if (!create) return E_NOTIMPL;
    return create(adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                  device, nullptr, context);
}

bool running_under_wine() {
    static const bool wine =
        SystemLibrary::load(L"ntdll.dll").function<const char*(CDECL*)()>("wine_get_version") !=
        nullptr;
    return wine;
}

ScreenRotation rotation_of(DXGI_MODE_ROTATION rotation) {
    switch (rotation) {
        case DXGI_MODE_ROTATION_ROTATE90:
            return ScreenRotation::Rotate90;
        case DXGI_MODE_ROTATION_ROTATE180:
            return ScreenRotation::Rotate180;
        case DXGI_MODE_ROTATION_ROTATE270:
            return ScreenRotation::Rotate270;
        default:
            return ScreenRotation::Identity;
    }
}

// The adapter and output that show a monitor, the one that holds the point given (the primary
// monitor's top-left corner is the desktop's origin). The output lacks the duplication
// interface before Windows 8.
struct MonitorOutput {
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<IDXGIOutput1> output;
};

std::optional<MonitorOutput> find_output(IDXGIFactory1* factory, POINT corner) {
    const HMONITOR monitor = MonitorFromPoint(corner, MONITOR_DEFAULTTOPRIMARY);
    ComPtr<IDXGIAdapter1> adapter;
    for (UINT a = 0; factory->EnumAdapters1(a, &adapter) != DXGI_ERROR_NOT_FOUND; ++a) {
        ComPtr<IDXGIOutput> output;
        for (UINT o = 0; adapter->EnumOutputs(o, &output) != DXGI_ERROR_NOT_FOUND; ++o) {
            DXGI_OUTPUT_DESC desc{};
            if (FAILED(output->GetDesc(&desc)) || !desc.AttachedToDesktop ||
                desc.Monitor != monitor)
                continue;
            MonitorOutput found;
            found.adapter = adapter;
            (void)output.As(&found.output);
            return found;
        }
    }
    return std::nullopt;
}

bool same_adapter(IDXGIAdapter1* a, IDXGIAdapter1* b) {
    DXGI_ADAPTER_DESC1 da{}, db{};
    if (!a || !b || FAILED(a->GetDesc1(&da)) || FAILED(b->GetDesc1(&db))) return false;
    return da.AdapterLuid.LowPart == db.AdapterLuid.LowPart &&
           da.AdapterLuid.HighPart == db.AdapterLuid.HighPart;
}

// The duplication of the output that shows the monitor holding `corner`.
class DxgiFrameSource final : public FrameSource {
  public:
    explicit DxgiFrameSource(POINT corner) : corner_(corner) {}

    OpenOutcome open() override {
        drop_frame();
        duplication_.Reset();
        // Wine has no duplication of the screen (it answers E_NOTIMPL). Asking would first
        // load its software Direct3D, about 90 MB that stay in the process, and stall the
        // first sample for most of a second, only to be refused.
        if (running_under_wine()) return OpenOutcome::RefusedForGood;

        ComPtr<IDXGIFactory1> factory;
        if (FAILED(create_dxgi_factory(&factory))) return OpenOutcome::RefusedForGood;
        std::optional<MonitorOutput> shown = find_output(factory.Get(), corner_);
        // Outputs come and go while the display mode changes.
        if (!shown) return OpenOutcome::RefusedForNow;
        if (!shown->output) return OpenOutcome::RefusedForGood;

        // The device must be on the adapter that shows the output (hybrid graphics), and a
        // lost device is made anew.
        if (device_ && (device_->GetDeviceRemovedReason() != S_OK ||
                        !same_adapter(adapter_.Get(), shown->adapter.Get()))) {
            mean_.reset();
            context_.Reset();
            device_.Reset();
        }
        if (!device_) {
            const HRESULT made = create_device(shown->adapter.Get(), &device_, &context_);
            if (FAILED(made) || !GpuMean::supported(device_.Get())) {
                context_.Reset();
                device_.Reset();
                return OpenOutcome::RefusedForGood;
            }
            adapter_ = shown->adapter;
            mean_ = std::make_unique<GpuMean>(device_.Get(), context_.Get());
        }

        const HRESULT duplicated = shown->output->DuplicateOutput(device_.Get(), &duplication_);
        if (FAILED(duplicated)) {
            duplication_.Reset();
            return refusal_outcome(static_cast<std::uint32_t>(duplicated));
        }
        DXGI_OUTDUPL_DESC desc{};
        duplication_->GetDesc(&desc);
        rotation_ = rotation_of(desc.Rotation);
        return OpenOutcome::Opened;
    }

    FrameStatus acquire(std::chrono::milliseconds limit) override {
        if (!duplication_) return FrameStatus::Failed;
        DXGI_OUTDUPL_FRAME_INFO info{};
        ComPtr<IDXGIResource> resource;
        const HRESULT got =
            duplication_->AcquireNextFrame(static_cast<UINT>(limit.count()), &info, &resource);
        if (got == DXGI_ERROR_WAIT_TIMEOUT) return FrameStatus::NoNewFrame;
        if (got == DXGI_ERROR_ACCESS_LOST) return FrameStatus::AccessLost;
        if (FAILED(got)) return FrameStatus::Failed;
        holding_ = true;
        // A present time of zero: the desktop image was not updated, only the pointer.
        if (info.LastPresentTime.QuadPart == 0) return FrameStatus::PointerOnly;
        if (FAILED(resource.As(&frame_))) {
            drop_frame();
            return FrameStatus::Failed;
        }
        return FrameStatus::Picture;
    }

    std::optional<ColorMean> reduce(int capture_width, int capture_height) override {
        if (!frame_ || !mean_) return std::nullopt;
        D3D11_TEXTURE2D_DESC desc{};
        frame_->GetDesc(&desc);
        const SurfaceBox box =
            capture_box(rotation_, static_cast<int>(desc.Width), static_cast<int>(desc.Height),
                        capture_width, capture_height);
        return mean_->mean(frame_.Get(), box);
    }

    void release() override { drop_frame(); }

    void close() override {
        drop_frame();
        duplication_.Reset();
    }

  private:
    void drop_frame() {
        frame_.Reset();
        if (holding_ && duplication_) duplication_->ReleaseFrame();
        holding_ = false;
    }

    POINT corner_;
    ComPtr<IDXGIAdapter1> adapter_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    std::unique_ptr<GpuMean> mean_;
    ComPtr<IDXGIOutputDuplication> duplication_;
    ComPtr<ID3D11Texture2D> frame_;
    bool holding_ = false;
    ScreenRotation rotation_ = ScreenRotation::Identity;
};

}  // namespace

std::unique_ptr<PictureReader> make_duplication_reader(std::unique_ptr<PictureReader> fallback,
                                                       NewsWhen when, const ScreenRect& monitor) {
    const POINT corner{monitor.left, monitor.top};
    return std::make_unique<DuplicationReader>(
        [corner] { return std::make_unique<DxgiFrameSource>(corner); }, when, std::move(fallback));
}
