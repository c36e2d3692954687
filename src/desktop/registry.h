#pragma once
// The registry as start with Windows needs it: read, write and delete one value. Errors are
// HRESULTs made from Win32 error codes (0x8007xxxx).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

inline constexpr HResult hresult_not_found = 0x80070002;      // ERROR_FILE_NOT_FOUND
inline constexpr HResult hresult_access_denied = 0x80070005;  // ERROR_ACCESS_DENIED
inline constexpr HResult hresult_invalid_data = 0x8007000D;   // ERROR_INVALID_DATA
inline constexpr HResult hresult_bad_utf16 = 0x80070459;      // ERROR_NO_UNICODE_TRANSLATION

enum class Hive { LocalMachine, CurrentUser };

// Value types, with their registry numbers.
namespace reg_type {
inline constexpr std::uint32_t sz = 1;         // REG_SZ
inline constexpr std::uint32_t expand_sz = 2;  // REG_EXPAND_SZ
inline constexpr std::uint32_t binary = 3;     // REG_BINARY
inline constexpr std::uint32_t dword = 4;      // REG_DWORD
}  // namespace reg_type

struct RegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const RegistryValue&) const = default;
};

// Key paths are relative to the hive; names and paths are UTF-8. A missing key and a missing
// value are both hresult_not_found. Every key an operation opens is closed before it returns.
class Registry {
  public:
    virtual ~Registry() = default;

    // Opens the key for reading and reads the value.
    [[nodiscard]] virtual Result<RegistryValue> read_value(Hive hive, std::string_view key,
                                                           std::string_view name) = 0;

    // Writes the value. With create_key the key is created when missing (opened for reading,
    // creating subkeys and setting values); without it the key is opened for writing and a
    // missing key is hresult_not_found.
    [[nodiscard]] virtual Status write_value(Hive hive, std::string_view key, std::string_view name,
                                             const RegistryValue& value, bool create_key) = 0;

    // Opens the key for writing and deletes the value.
    [[nodiscard]] virtual Status delete_value(Hive hive, std::string_view key,
                                              std::string_view name) = 0;
};

// The system registry (Windows only).
[[nodiscard]] std::unique_ptr<Registry> make_system_registry();
