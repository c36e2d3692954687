#include <windows.h>

#include "base/system_library.h"

SystemLibrary SystemLibrary::load(const wchar_t* name) {
    SystemLibrary library;
    library.module_ = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return library;
}

void SystemLibrary::unload() {
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
    module_ = nullptr;
}

SystemLibrary::AnyFunction SystemLibrary::address(const char* symbol) const {
    if (!module_) return nullptr;
    return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(module_), symbol));
}
