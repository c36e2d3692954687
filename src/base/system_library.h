#pragma once
// The one way the program reaches functions of the system at run time: optional DLLs
// (dxva2.dll, nvapi64.dll, d3d11.dll, dxgi.dll, shcore.dll) and functions that older systems
// lack (user32's DPI functions). Libraries are loaded from the system directory only: a DLL of
// the same name planted beside the executable is never picked up. A loaded library stays
// loaded for the life of the process, unless one needed for a single task is let go once the
// task is done; its functions are handed out as typed pointers.

#include <type_traits>

class SystemLibrary {
  public:
    // Loads `name` from the system directory; an empty library when it is absent.
    [[nodiscard]] static SystemLibrary load(const wchar_t* name);

    [[nodiscard]] bool loaded() const { return module_ != nullptr; }

    // Lets the library go (this copy is then empty). Only for a library needed by one task,
    // once nothing it made or handed out is in use; others may still hold it loaded.
    void unload();

    // The exported function `symbol` as a `Fn` pointer; null when the library or the export
    // is missing. `Fn` must match the export's documented signature.
    template <class Fn>
    [[nodiscard]] Fn function(const char* symbol) const {
        static_assert(std::is_pointer_v<Fn> && std::is_function_v<std::remove_pointer_t<Fn>>,
                      "a function is asked for by its pointer type");
        return reinterpret_cast<Fn>(address(symbol));
    }

  private:
    using AnyFunction = void (*)();
    [[nodiscard]] AnyFunction address(const char* symbol) const;

    void* module_ = nullptr;
};
