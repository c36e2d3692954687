#include <wincodec.h>
#include <windows.h>

#include "base/handles_win32.h"
#include "base/utf.h"
#include "support/screen_capture.h"

namespace {

// The client area of `window` read from the device context of `source` (the screen or the
// window itself) at `origin`.
ScreenCapture capture_from(HWND window, HWND source, POINT origin) {
    ScreenCapture out;
    RECT client{};
    GetClientRect(window, &client);
    out.width = client.right - client.left;
    out.height = client.bottom - client.top;
    if (out.width <= 0 || out.height <= 0) return out;

    const WindowDc from(source);
    const UniqueDc memory(CreateCompatibleDC(from.get()));
    BITMAPINFO info = top_down_bgrx_info(out.width, out.height);
    void* bits = nullptr;
    const UniqueBitmap bitmap(
        CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const Selection selected(memory.get(), bitmap.get());
    if (!selected) return {};
    BitBlt(memory.get(), 0, 0, out.width, out.height, from.get(), origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    out.pixels.assign(
        p, p + static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (auto& px : out.pixels) px &= 0x00FFFFFFu;
    return out;
}

// COM for the calling thread, for as long as the object lives.
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }

  private:
    HRESULT result_;
};

}  // namespace

ScreenCapture capture_client(void* window) {
    const HWND hwnd = static_cast<HWND>(window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return capture_from(hwnd, nullptr, origin);
}

ScreenCapture capture_drawn(void* window) {
    const HWND hwnd = static_cast<HWND>(window);
    return capture_from(hwnd, hwnd, {0, 0});
}

bool save_png(const ScreenCapture& capture, const std::string& path) {
    const ComScope com;
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    bool ok = false;
    do {
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(factory.GetAddressOf()))))
            break;
        if (FAILED(factory->CreateStream(&stream))) break;
        if (FAILED(stream->InitializeFromFilename(to_wide(path).c_str(), GENERIC_WRITE))) break;
        if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder))) break;
        if (FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) break;
        if (FAILED(encoder->CreateNewFrame(&frame, nullptr))) break;
        if (FAILED(frame->Initialize(nullptr))) break;
        if (FAILED(frame->SetSize(static_cast<UINT>(capture.width),
                                  static_cast<UINT>(capture.height))))
            break;
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
        if (FAILED(frame->SetPixelFormat(&format))) break;
        std::vector<BYTE> rows;
        if (format == GUID_WICPixelFormat24bppBGR) {
            for (std::uint32_t px : capture.pixels) {
                rows.push_back(static_cast<BYTE>(px));
                rows.push_back(static_cast<BYTE>(px >> 8));
                rows.push_back(static_cast<BYTE>(px >> 16));
            }
        } else if (format == GUID_WICPixelFormat32bppBGR ||
                   format == GUID_WICPixelFormat32bppBGRA) {
            for (std::uint32_t px : capture.pixels) {
                const std::uint32_t opaque = px | 0xFF000000u;
                const auto* b = reinterpret_cast<const BYTE*>(&opaque);
                rows.insert(rows.end(), b, b + 4);
            }
        } else {
            break;
        }
        const UINT stride =
            static_cast<UINT>(rows.size() / static_cast<std::size_t>(capture.height));
        if (FAILED(frame->WritePixels(static_cast<UINT>(capture.height), stride,
                                      static_cast<UINT>(rows.size()), rows.data())))
            break;
        if (FAILED(frame->Commit())) break;
        if (FAILED(encoder->Commit())) break;
        ok = true;
    } while (false);
    return ok;
}

unsigned long long tick_ms() {
    return GetTickCount64();
}

void pump_messages_for(unsigned ms) {
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
