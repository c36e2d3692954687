#pragma once
// The documented HRESULT values the duplication path tells apart, for code that cannot include
// the platform's headers. The platform file checks them against the platform's own names.

#include <cstdint>

namespace duplication_errors {
inline constexpr std::uint32_t not_implemented = 0x80004001u;
inline constexpr std::uint32_t access_denied = 0x80070005u;
inline constexpr std::uint32_t unsupported = 0x887A0004u;
inline constexpr std::uint32_t device_removed = 0x887A0005u;
inline constexpr std::uint32_t not_currently_available = 0x887A0022u;
inline constexpr std::uint32_t access_lost = 0x887A0026u;
inline constexpr std::uint32_t wait_timeout = 0x887A0027u;
inline constexpr std::uint32_t session_disconnected = 0x887A0028u;
}  // namespace duplication_errors
