#pragma once
// The DLLs a 64-bit Windows executable imports, read from its file: the names of the import
// directory's entries and of the delay-load directory's, in the file's order. Portable: the
// file is read as bytes, not loaded.

#include <cstdint>
#include <string>
#include <vector>

struct PeImports {
    std::vector<std::string> dlls;  // as written in the file
    std::string error;              // empty when the file was read as a PE32+ image
};

[[nodiscard]] PeImports read_pe_imports(const std::vector<std::uint8_t>& file);
