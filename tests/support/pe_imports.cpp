#include "support/pe_imports.h"

#include <cstddef>

namespace {

class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    [[nodiscard]] bool has(std::size_t offset, std::size_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    [[nodiscard]] std::uint32_t u16(std::size_t offset) const { return little(offset, 2); }
    [[nodiscard]] std::uint32_t u32(std::size_t offset) const { return little(offset, 4); }
    // A NUL-terminated name; empty when it runs off the end.
    [[nodiscard]] std::string name(std::size_t offset) const {
        std::string text;
        for (std::size_t i = offset; i < bytes_.size(); ++i) {
            if (bytes_[i] == 0) return text;
            text += static_cast<char>(bytes_[i]);
        }
        return {};
    }

  private:
    [[nodiscard]] std::uint32_t little(std::size_t offset, int size) const {
        if (!has(offset, static_cast<std::size_t>(size))) return 0;
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | bytes_[offset + static_cast<std::size_t>(i)];
        return value;
    }
    const std::vector<std::uint8_t>& bytes_;
};

struct Section {
    std::uint32_t address, size, raw_offset, raw_size;
};

}  // namespace

PeImports read_pe_imports(const std::vector<std::uint8_t>& file) {
    PeImports result;
    const Reader r(file);
    if (!r.has(0, 0x40) || r.u16(0) != 0x5A4D) return {{}, "no MZ header"};
    const std::size_t pe = r.u32(0x3C);
    if (!r.has(pe, 24) || r.u32(pe) != 0x00004550) return {{}, "no PE signature"};
    const std::size_t sections_count = r.u16(pe + 6);
    const std::size_t optional_size = r.u16(pe + 20);
    const std::size_t optional = pe + 24;
    if (r.u16(optional) != 0x20B) return {{}, "not a PE32+ image"};
    // The data directories follow the 112 bytes of the PE32+ optional header's fields.
    const std::size_t directories = optional + 112;
    const std::size_t directory_count = r.u32(optional + 108);
    std::vector<Section> sections;
    const std::size_t table = optional + optional_size;
    for (std::size_t i = 0; i < sections_count; ++i) {
        const std::size_t s = table + i * 40;
        if (!r.has(s, 40)) return {{}, "section table cut short"};
        sections.push_back({r.u32(s + 12), r.u32(s + 8), r.u32(s + 20), r.u32(s + 16)});
    }
    // A relative address's place in the file; zero when no section holds it.
    const auto offset_of = [&](std::uint32_t rva) -> std::size_t {
        for (const Section& s : sections) {
            const std::uint32_t extent = s.size > s.raw_size ? s.size : s.raw_size;
            if (rva >= s.address && rva - s.address < extent) {
                return static_cast<std::size_t>(s.raw_offset) + (rva - s.address);
            }
        }
        return 0;
    };
    // The import directory (1: 20-byte entries, the name at +12) and the delay-load one (13:
    // 32-byte entries, the name at +4); each list ends with an entry of zeros.
    struct Directory {
        std::size_t index, entry_size, name_at;
    };
    for (const Directory d : {Directory{1, 20, 12}, Directory{13, 32, 4}}) {
        if (d.index >= directory_count) continue;
        const std::uint32_t rva = r.u32(directories + d.index * 8);
        if (rva == 0) continue;
        std::size_t entry = offset_of(rva);
        if (entry == 0) return {{}, "import directory outside every section"};
        for (;; entry += d.entry_size) {
            if (!r.has(entry, d.entry_size)) return {{}, "import directory cut short"};
            const std::uint32_t name_rva = r.u32(entry + d.name_at);
            if (name_rva == 0) break;
            const std::size_t name = offset_of(name_rva);
            const std::string text = name == 0 ? std::string() : r.name(name);
            if (text.empty()) return {{}, "an import without a readable name"};
            result.dlls.push_back(text);
        }
    }
    return result;
}
