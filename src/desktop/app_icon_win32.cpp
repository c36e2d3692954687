#include <windows.h>

#include <wincodec.h>

#include "base/dpi_win32.h"
#include "base/handles_win32.h"
#include "base/late_libraries_win32.h"
#include "base/number_text.h"
#include "base/system_library.h"
#include "desktop/app_icon.h"

namespace {

// COM for the calling thread, for as long as the decoding takes.
class ComScope {
  public:
    ComScope() : result_(late::co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        late::co_free_unused_libraries_ex(0, 0);  // the imaging library, when COM had to load it
        if (SUCCEEDED(result_)) late::co_uninitialize();
    }

  private:
    HRESULT result_;
};

// The system's imaging library, for one decoding: the icon is decoded once per run, so the
// library is loaded for it and let go with the last object it made. Made through COM, it would
// stay loaded for the life of the process (COM keeps a library whose objects are all gone
// until it agrees to go, which some systems' imaging library never does).
class ImagingLibrary {
  public:
    ImagingLibrary() : library_(SystemLibrary::load(L"windowscodecs.dll")) {}
    ImagingLibrary(const ImagingLibrary&) = delete;
    ImagingLibrary& operator=(const ImagingLibrary&) = delete;
    ~ImagingLibrary() { library_.unload(); }

    // A new imaging factory, straight from the library's class object; through COM when the
    // library does not hand one out.
    HRESULT create_factory(ComPtr<IWICImagingFactory>& factory) const {
        using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        const auto get_class_object = library_.function<GetClassObject>("DllGetClassObject");
        ComPtr<IClassFactory> class_factory;
        if (get_class_object &&
            SUCCEEDED(get_class_object(CLSID_WICImagingFactory, __uuidof(IClassFactory),
                                       reinterpret_cast<void**>(class_factory.GetAddressOf()))) &&
            SUCCEEDED(class_factory->CreateInstance(
                nullptr, IID_IWICImagingFactory,
                reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())))) {
            return S_OK;
        }
        return late::co_create_instance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory,
                                        reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()));
    }

  private:
    SystemLibrary library_;
};

std::string failure(const char* step, HRESULT result) {
    return std::string(step) + " failed (HRESULT 0x" +
           hex_text(static_cast<unsigned long>(result), 8) + ")";
}

// The DPI functions of newer systems, looked up at run time; older ones use the 96 DPI metrics.
int metric_for_dpi(int index, unsigned dpi) {
    static const auto fn = SystemLibrary::load(L"user32.dll")
                               .function<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    if (fn && dpi != 0) return fn(index, dpi);
    return GetSystemMetrics(index);
}

// An icon with per-pixel alpha from straight RGBA pixels: 32-bit colour in BGRA order, and a
// mask that marks the fully transparent pixels for drawing that ignores alpha.
HICON create_icon(const RgbaImage& image) {
    const int width = image.width;
    const int height = image.height;
    std::vector<BYTE> colour(image.pixels.size());
    const std::size_t mask_stride = static_cast<std::size_t>((width + 15) / 16) * 2;  // WORD rows
    std::vector<BYTE> mask(mask_stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t p = (static_cast<std::size_t>(y) * width + x) * 4;
            const BYTE alpha = image.pixels[p + 3];
            if (alpha == 0) {
                mask[y * mask_stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                continue;  // colour stays black, so the mask shows the background unchanged
            }
            colour[p + 0] = image.pixels[p + 2];
            colour[p + 1] = image.pixels[p + 1];
            colour[p + 2] = image.pixels[p + 0];
            colour[p + 3] = alpha;
        }
    }
    return CreateIcon(GetModuleHandleW(nullptr), width, height, 1, 32, mask.data(), colour.data());
}

}  // namespace

std::span<const std::uint8_t> app_icon_png() {
    const HMODULE module = GetModuleHandleW(nullptr);
    // The icon's largest image (256 x 256), the first of the icon Explorer shows for the
    // executable (cmake/icon_resource.cmake): a PNG file.
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(3));  // RT_ICON
    if (!found) return {};
    const HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(module, found)};
}

Result<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return fail(std::string("no image data"));
    // Declared first, so every object below is released before the library goes.
    ComScope com;
    const ImagingLibrary library;
    ComPtr<IWICImagingFactory> factory;
    HRESULT hr = library.create_factory(factory);
    if (FAILED(hr)) return fail(failure("creating the imaging factory", hr));
    ComPtr<IWICStream> stream;
    hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) {
        hr = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()));
    }
    if (FAILED(hr)) return fail(failure("opening the image data", hr));
    ComPtr<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder);
    if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
    if (FAILED(hr)) return fail(failure("reading the PNG", hr));
    ComPtr<IWICBitmapFrameDecode> frame;
    hr = decoder->GetFrame(0, &frame);
    if (FAILED(hr)) return fail(failure("decoding the PNG", hr));
    ComPtr<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr)) {
        hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    }
    if (FAILED(hr)) return fail(failure("converting the PNG to 32-bit colour", hr));
    UINT width = 0;
    UINT height = 0;
    hr = converter->GetSize(&width, &height);
    if (FAILED(hr)) return fail(failure("reading the image size", hr));
    if (width == 0 || height == 0 || width > 16384 || height > 16384) {
        return fail("unusable image size " + std::to_string(width) + "x" + std::to_string(height));
    }
    RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(image.pixels.size()),
                               image.pixels.data());
    if (FAILED(hr)) return fail(failure("decoding the PNG's pixels", hr));
    for (std::size_t p = 0; p < image.pixels.size(); p += 4) {
        std::swap(image.pixels[p], image.pixels[p + 2]);  // BGRA to RGBA
    }
    return image;
}

void* AppIcon::icon(int size) const {
    if (size <= 0) return nullptr;
    if (const auto found = icons_.find(size); found != icons_.end()) return found->second;
    const bool exact = image_.width == size && image_.height == size;
    const HICON made = create_icon(exact ? image_ : resize_rgba(image_, size, size));
    icons_[size] = made;
    return made;
}

int AppIcon::small_size(unsigned dpi) {
    return metric_for_dpi(SM_CXSMICON, dpi);
}

int AppIcon::large_size(unsigned dpi) {
    return metric_for_dpi(SM_CXICON, dpi);
}

void AppIcon::set_window_icons(void* window) const {
    const HWND hwnd = static_cast<HWND>(window);
    const unsigned dpi = window_dpi(hwnd);
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon(small_size(dpi))));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon(large_size(dpi))));
}
