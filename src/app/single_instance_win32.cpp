#include <windows.h>

#include <chrono>

#include "app/single_instance.h"
#include "base/process.h"
#include "model/identity.h"

namespace {

// The first copy's process id, published in a small shared record. It lives as long as the
// first copy (nothing closes the handle), so a later copy always finds a live one.
struct FirstCopyRecord {
    volatile LONG process_id;
};

// How long a second copy waits for a first copy that is still starting: it may be waiting for
// its settings file, which another program holds, before its window exists.
constexpr auto wait_for_first_copy = std::chrono::seconds(15);
constexpr DWORD poll_ms = 50;

FirstCopyRecord* open_record(bool create) {
    const HANDLE mapping =
        create ? CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(FirstCopyRecord), first_copy_record_name)
               : OpenFileMappingW(FILE_MAP_READ, FALSE, first_copy_record_name);
    if (!mapping) return nullptr;
    void* view = MapViewOfFile(mapping, create ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0,
                               sizeof(FirstCopyRecord));
    if (!view) {
        CloseHandle(mapping);
        return nullptr;
    }
    return static_cast<FirstCopyRecord*>(view);
}

}  // namespace

bool claim_first_copy() {
    // Never closed: the mutex marks this copy until the process ends.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, single_instance_mutex_name);
    if (!mutex) return true;  // nothing to tell another copy with; run on our own
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    if (FirstCopyRecord* record = open_record(true)) {
        InterlockedExchange(&record->process_id, static_cast<LONG>(GetCurrentProcessId()));
    }
    return true;
}

void show_first_copy() {
    const auto deadline = std::chrono::steady_clock::now() + wait_for_first_copy;
    FirstCopyRecord* record = nullptr;
    HWND window = nullptr;
    DWORD first = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!record) record = open_record(false);
        if (record) first = static_cast<DWORD>(record->process_id);
        if (first != 0) {
            window = static_cast<HWND>(find_process_window(main_window_class, first));
            if (window) break;
        }
        Sleep(poll_ms);
    }
    if (!window) return;
    // This copy was started by the user, so it may hand the foreground on.
    AllowSetForegroundWindow(first);
    // Shown without waiting on the first copy: a copy that does not answer does not hold this
    // one.
    ShowWindowAsync(window, SW_RESTORE);
    for (int i = 0; i < 40 && !IsWindowVisible(window); ++i) Sleep(poll_ms);
    SetForegroundWindow(window);
}

bool first_copy_runs() {
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, single_instance_mutex_name);
    if (!mutex) return GetLastError() != ERROR_FILE_NOT_FOUND;
    CloseHandle(mutex);
    return true;
}

unsigned long first_copy_process_id() {
    static FirstCopyRecord* record = nullptr;
    if (!record) record = open_record(false);
    return record ? static_cast<unsigned long>(record->process_id) : 0;
}
