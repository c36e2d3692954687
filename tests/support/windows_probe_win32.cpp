#include "support/windows_probe.h"

#include "base/handles_win32.h"

#include <thread>

std::vector<HWND> find_windows(const wchar_t* class_name, DWORD process_id) {
    struct Search {
        const wchar_t* class_name;
        DWORD process_id;
        std::vector<HWND> found;
    } search{class_name, process_id, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[128] = {};
            GetClassNameW(window, name, 128);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (std::wstring(name) == s.class_name &&
                (s.process_id == 0 || owner == s.process_id)) {
                s.found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int layered_alpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    if (!GetLayeredWindowAttributes(window, &key, &alpha, &flags)) return -1;
    return alpha;
}

bool answers_messages(HWND window, unsigned timeout_ms) {
    DWORD_PTR result = 0;
    return window &&
           SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeout_ms, &result) != 0;
}

std::wstring class_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

COLORREF class_brush_colour(HWND window) {
    const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
    LOGBRUSH info{};
    GetObjectW(brush, sizeof(info), &info);
    return info.lbColor;
}

namespace {

void remove_files_of(const std::wstring& dir);

void remove_tree(const std::wstring& dir) {
    remove_files_of(dir);  // the search ends before the folder goes
    RemoveDirectoryW(dir.c_str());
}

void remove_files_of(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    const UniqueFind find(FindFirstFileW((dir + L"\\*").c_str(), &data));
    if (find) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = dir + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(full);
            } else {
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find.get(), &data));
    }
}

}  // namespace

TempDir::TempDir(const std::wstring& name_hint) {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    for (unsigned n = GetTickCount();; ++n) {
        path_ = std::wstring(base) + name_hint + L" " + std::to_wstring(GetCurrentProcessId()) +
                L"-" + std::to_wstring(n);
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
}

TempDir::~TempDir() {
    remove_tree(path_);
}

std::wstring test_binary_dir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir = path;
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

bool read_file(const std::wstring& path, std::string& bytes) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    if (!file) return false;
    bytes.clear();
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    return true;
}
