#pragma once
// Optional DLLs of the system (dxva2.dll, nvapi64.dll, d3d11.dll, dxgi.dll), loaded at run time from the system
// directory only: a DLL of the same name planted beside the executable is never picked up.
// A loaded library stays loaded for the life of the process; its functions are handed out as
// typed pointers.

class SystemLibrary {
public:
    // Loads `name` from the system directory; an empty library when it is absent.
    [[nodiscard]] static SystemLibrary load(const wchar_t* name);

    [[nodiscard]] bool loaded() const { return module_ != nullptr; }

    // The exported function `symbol` as a `Fn` pointer; null when the library or the export
    // is missing. `Fn` must match the export's documented signature.
    template <class Fn>
    [[nodiscard]] Fn function(const char* symbol) const {
        return reinterpret_cast<Fn>(address(symbol));
    }

private:
    using AnyFunction = void (*)();
    [[nodiscard]] AnyFunction address(const char* symbol) const;

    void* module_ = nullptr;
};
