#pragma once
// The outcome of an operation that can fail: its value, or the error that prevented it, never
// both. The error is an HRESULT-style code unless a layer names a richer one. Results are
// [[nodiscard]]: a caller that does not care says so with (void).
//
//     Result<RegistryValue> read(...);   return value;   or   return fail(hresult_not_found);
//     Status write(...);                 return {};      or   return fail(code);

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// A 32-bit error code in the HRESULT form: 0 is success, a Win32 error code n is 0x8007nnnn.
using HResult = std::uint32_t;

inline constexpr HResult hresult_ok = 0;

[[nodiscard]] constexpr HResult hresult_from_win32(std::uint32_t code) {
    return code == 0 ? hresult_ok : (0x80070000u | (code & 0xFFFFu));
}

// An error on its way into a Result (made by `fail`), so that a value and an error of
// convertible types can never be mistaken for each other.
template <class E>
struct Failure {
    E error;
};

template <class E>
[[nodiscard]] Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

template <class T, class E = HResult>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
    template <class F>
    requires std::is_convertible_v<F, E> Result(Failure<F> failure)  // NOLINT: implicit
        : state_(std::in_place_index<1>, std::move(failure.error)) {}

    [[nodiscard]] bool ok() const { return state_.index() == 0; }

    // The value; asking a failed result for it throws (an internal error).
    [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
    [[nodiscard]] T& value() & { return std::get<0>(state_); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }

    // The error; asking a successful result for it throws (an internal error).
    [[nodiscard]] const E& error() const { return std::get<1>(state_); }

    // Whether it failed, with exactly this error.
    [[nodiscard]] bool failed_with(const E& error) const {
        return !ok() && std::get<1>(state_) == error;
    }

  private:
    std::variant<T, E> state_;
};

// Success or an error, with no value.
template <class E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;  // success
    template <class F>
    requires std::is_convertible_v<F, E> Result(Failure<F> failure)  // NOLINT: implicit
        : error_(std::move(failure.error)) {}

    [[nodiscard]] bool ok() const { return !error_.has_value(); }

    // The error; asking a successful result for it throws (an internal error).
    [[nodiscard]] const E& error() const { return error_.value(); }

    [[nodiscard]] bool failed_with(const E& error) const { return error_ && *error_ == error; }

  private:
    std::optional<E> error_;
};

using Status = Result<void>;
