#pragma once
// Helpers for tests that look at real windows: finding them, reading their alpha (waiting for a
// condition is support/wait.h's).

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/wait.h"

// Top-level windows of a class, optionally only those of one process.
std::vector<HWND> find_windows(const wchar_t* class_name, DWORD process_id = 0);

// The layered alpha of a window, or -1 when it has none.
int layered_alpha(HWND window);

// Whether the thread that owns the window handles messages sent to it: one that waits in its
// message loop answers within the time given. The engine thread first does so once it has built
// everything and run its first cycle.
bool answers_messages(HWND window, unsigned timeout_ms = 200);

// A window's class name, and the colour of its class's background brush.
std::wstring class_of(HWND window);
COLORREF class_brush_colour(HWND window);

// A fresh directory under the temporary folder (its name may hold spaces and non-ASCII
// letters); removed with its files when the object goes.
class TempDir {
  public:
    explicit TempDir(const std::wstring& name_hint = L"tenebryx test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::wstring& path() const { return path_; }

  private:
    std::wstring path_;
};

// The directory of the running test executable, with a trailing backslash.
std::wstring test_binary_dir();

// Reads a whole file; nothing when it cannot be opened.
bool read_file(const std::wstring& path, std::string& bytes);
