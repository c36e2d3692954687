#pragma once
// Owners of Win32 handles, one family for the whole program: each owner closes its handle the
// way the handle's kind needs, once, on every way out of a scope. Included only by *_win32.cpp
// files.
//
//     UniqueHandle file(CreateFileW(...));   if (!file) return;   ReadFile(file.get(), ...);
//     UniqueKey key;   RegOpenKeyExW(root, path, 0, KEY_READ, key.put());

#include <windows.h>
#include <wrl/client.h>

#include <utility>

// Owns one handle of the kind `Traits` describes: its type, its empty value, which values
// are real handles and how one is closed. Movable, not copyable.
template <class Traits>
class UniqueOf {
  public:
    using Handle = typename Traits::Handle;

    UniqueOf() = default;
    explicit UniqueOf(Handle handle) : handle_(handle) {}
    UniqueOf(UniqueOf&& other) noexcept : handle_(other.release()) {}
    UniqueOf& operator=(UniqueOf&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueOf(const UniqueOf&) = delete;
    UniqueOf& operator=(const UniqueOf&) = delete;
    ~UniqueOf() { reset(); }

    [[nodiscard]] Handle get() const { return handle_; }
    explicit operator bool() const { return Traits::valid(handle_); }

    // Closes the handle held (if any) and holds `handle` instead.
    void reset(Handle handle = Traits::none()) {
        const Handle old = std::exchange(handle_, handle);
        if (Traits::valid(old)) Traits::close(old);
    }
    // Gives the handle up without closing it (it now belongs to someone else).
    [[nodiscard]] Handle release() { return std::exchange(handle_, Traits::none()); }
    // For a function that hands a handle back through a pointer: closes the one held first.
    [[nodiscard]] Handle* put() {
        reset();
        return &handle_;
    }

  private:
    Handle handle_ = Traits::none();
};

namespace handle_traits {

// Kernel objects: files, events, timers, processes, threads. Functions that open files say
// "none" with INVALID_HANDLE_VALUE, the others with null; neither is closed.
struct Kernel {
    using Handle = HANDLE;
    static Handle none() { return nullptr; }
    static bool valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Handle h) { CloseHandle(h); }
};

// GDI objects: bitmaps, fonts, pens, brushes. One must be out of every DC when it goes.
template <class Object>
struct Gdi {
    using Handle = Object;
    static Handle none() { return nullptr; }
    static bool valid(Handle h) { return h != nullptr; }
    static void close(Handle h) { DeleteObject(h); }
};

// A DC the program made itself: a memory DC from CreateCompatibleDC, a display's from CreateDCW.
struct CreatedDc {
    using Handle = HDC;
    static Handle none() { return nullptr; }
    static bool valid(Handle h) { return h != nullptr; }
    static void close(Handle h) { DeleteDC(h); }
};

struct RegistryKey {
    using Handle = HKEY;
    static Handle none() { return nullptr; }
    static bool valid(Handle h) { return h != nullptr; }
    static void close(Handle h) { RegCloseKey(h); }
};

struct Menu {
    using Handle = HMENU;
    static Handle none() { return nullptr; }
    static bool valid(Handle h) { return h != nullptr; }
    static void close(Handle h) { DestroyMenu(h); }
};

// A search of FindFirstFileW.
struct Find {
    using Handle = HANDLE;
    static Handle none() { return INVALID_HANDLE_VALUE; }
    static bool valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Handle h) { FindClose(h); }
};

// A hook of SetWinEventHook: the system's events for a window, a process or the whole desk.
struct WinEventHook {
    using Handle = HWINEVENTHOOK;
    static Handle none() { return nullptr; }
    static bool valid(Handle h) { return h != nullptr; }
    static void close(Handle h) { UnhookWinEvent(h); }
};

// A hook of SetWindowsHookExW, such as the low-level keyboard and mouse hooks.
struct Hook {
    using Handle = HHOOK;
    static Handle none() { return nullptr; }
    static bool valid(Handle h) { return h != nullptr; }
    static void close(Handle h) { UnhookWindowsHookEx(h); }
};

}  // namespace handle_traits

// The header of a 32-bit DIB section with its rows top-down (blue, green, red, unused), as every
// bitmap of ours that is read or written pixel by pixel is.
inline BITMAPINFO top_down_bgrx_info(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

using UniqueHandle = UniqueOf<handle_traits::Kernel>;
using UniqueBitmap = UniqueOf<handle_traits::Gdi<HBITMAP>>;
using UniqueFont = UniqueOf<handle_traits::Gdi<HFONT>>;
using UniquePen = UniqueOf<handle_traits::Gdi<HPEN>>;
using UniqueBrush = UniqueOf<handle_traits::Gdi<HBRUSH>>;
using UniqueDc = UniqueOf<handle_traits::CreatedDc>;
using UniqueKey = UniqueOf<handle_traits::RegistryKey>;
using UniqueMenu = UniqueOf<handle_traits::Menu>;
using UniqueFind = UniqueOf<handle_traits::Find>;
using UniqueWinEventHook = UniqueOf<handle_traits::WinEventHook>;
using UniqueHook = UniqueOf<handle_traits::Hook>;

// A window's device context from GetDC (the whole screen's for a null window), given back
// with ReleaseDC to the same window.
class WindowDc {
  public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }

    [[nodiscard]] HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

  private:
    HWND window_;
    HDC dc_;
};

// Selects a GDI object into a DC and puts the DC's previous object back when it goes.
// Declare it after the owner of the object, so that the object leaves the DC first.
class Selection {
  public:
    Selection() = default;
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    Selection(Selection&& other) noexcept
        : dc_(std::exchange(other.dc_, nullptr)),
          previous_(std::exchange(other.previous_, nullptr)) {}
    Selection& operator=(Selection&& other) noexcept {
        if (this != &other) {
            restore();
            dc_ = std::exchange(other.dc_, nullptr);
            previous_ = std::exchange(other.previous_, nullptr);
        }
        return *this;
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() { restore(); }

    // Whether the object went in.
    explicit operator bool() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

  private:
    void restore() {
        if (dc_ && *this) SelectObject(dc_, previous_);
        dc_ = nullptr;
        previous_ = nullptr;
    }

    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// What CreateProcessW hands back; both handles are closed when it goes.
class ProcessInformation {
  public:
    ProcessInformation() = default;
    ProcessInformation(ProcessInformation&& other) noexcept
        : info_(std::exchange(other.info_, PROCESS_INFORMATION{})) {}
    ProcessInformation& operator=(ProcessInformation&& other) noexcept {
        if (this != &other) {
            close();
            info_ = std::exchange(other.info_, PROCESS_INFORMATION{});
        }
        return *this;
    }
    ProcessInformation(const ProcessInformation&) = delete;
    ProcessInformation& operator=(const ProcessInformation&) = delete;
    ~ProcessInformation() { close(); }

    // For CreateProcessW's last argument: closes the handles held first.
    [[nodiscard]] PROCESS_INFORMATION* put() {
        close();
        return &info_;
    }
    [[nodiscard]] HANDLE process() const { return info_.hProcess; }
    [[nodiscard]] HANDLE thread() const { return info_.hThread; }
    [[nodiscard]] DWORD id() const { return info_.dwProcessId; }
    explicit operator bool() const { return info_.hProcess != nullptr; }

  private:
    void close() {
        if (info_.hThread) CloseHandle(info_.hThread);
        if (info_.hProcess) CloseHandle(info_.hProcess);
        info_ = {};
    }

    PROCESS_INFORMATION info_{};
};

// The one owner of COM interface pointers.
template <class Interface>
using ComPtr = Microsoft::WRL::ComPtr<Interface>;
