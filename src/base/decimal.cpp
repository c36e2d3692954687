#include "base/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/number_text.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A natural number of any size: 32-bit limbs, the least significant first, none for zero.
class Natural {
  public:
    explicit Natural(std::uint32_t value = 0) {
        if (value != 0) limbs_.push_back(value);
    }

    // this = this * factor + addend
    void multiply_add(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            carry += std::uint64_t{limb} * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    // this = this / divisor; returns the remainder.
    std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t rest = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            rest = (rest << 32) | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(rest / divisor);
            rest %= divisor;
        }
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
        return static_cast<std::uint32_t>(rest);
    }

    [[nodiscard]] bool is_zero() const { return limbs_.empty(); }

    [[nodiscard]] Natural shifted(int bits) const {
        Natural result;
        if (limbs_.empty()) return result;
        const int whole = bits / 32;
        const int part = bits % 32;
        result.limbs_.assign(static_cast<std::size_t>(whole), 0);
        std::uint32_t carry = 0;
        for (const std::uint32_t limb : limbs_) {
            result.limbs_.push_back(part == 0 ? limb : (limb << part) | carry);
            carry = part == 0 ? 0 : limb >> (32 - part);
        }
        if (carry != 0) result.limbs_.push_back(carry);
        return result;
    }

    // this -= other, which is not larger.
    void subtract(const Natural& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t d = std::int64_t{limbs_[i]} - borrow -
                             (i < other.limbs_.size() ? std::int64_t{other.limbs_[i]} : 0);
            borrow = d < 0 ? 1 : 0;
            limbs_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
        }
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    [[nodiscard]] int bit_length() const {
        if (limbs_.empty()) return 0;
        int bits = static_cast<int>(limbs_.size() - 1) * 32;
        for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
        return bits;
    }

    friend int compare(const Natural& a, const Natural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

  private:
    std::vector<std::uint32_t> limbs_;
};

// The binary format a text is read into: the bits of its significand, the power of two of the
// last bit of the smallest (subnormal) value, and the powers of ten beyond which every text is
// too large or too small.
struct Format {
    int precision;
    int least_exponent;
    int most_decimal;   // a value of 10^most_decimal or more is too large
    int least_decimal;  // a value below 10^least_decimal rounds to zero
    int digits_kept;    // more significant digits than any value of the format needs
    int exact_digits;   // so many digits, and
    int exact_powers;   // a power of ten up to this, are exact in the format
};

constexpr Format single_format{24, -149, 39, -46, 120, 7, 10};
constexpr Format double_format{53, -1074, 309, -325, 800, 15, 22};

// The value nearest to the text, rounding half to even; none when the text is not of the plain
// decimal form or its value is out of the format's range.
template <typename T>
std::optional<T> read(std::string_view text, const Format& format) {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    // The significant digits, without leading zeros, and the power of ten of the last one.
    std::string digits;
    long long decimal = 0;
    std::size_t count = 0;
    bool point = false;
    for (; i < text.size() && (is_digit(text[i]) || (text[i] == '.' && !point)); ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        ++count;
        if (!digits.empty() || text[i] != '0') digits += text[i];
        if (point) --decimal;
    }
    if (count == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool below = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        long long power = 0;
        const std::size_t first = i;
        for (; i < text.size() && is_digit(text[i]); ++i) {
            power = std::min(power * 10 + (text[i] - '0'), 1'000'000'000LL);
        }
        if (i == first) return std::nullopt;
        decimal += below ? -power : power;
    }
    if (i != text.size()) return std::nullopt;
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++decimal;
    }
    const auto sign = [negative](T value) { return negative ? -value : value; };
    if (digits.empty()) return sign(T{0});
    const long long magnitude = decimal + static_cast<long long>(digits.size());
    if (magnitude > format.most_decimal || magnitude <= format.least_decimal) return std::nullopt;
    if (digits.size() <= static_cast<std::size_t>(format.exact_digits) &&
        std::abs(decimal) <= format.exact_powers) {
        // Both numbers exact: one operation rounds their product or quotient correctly.
        T whole = 0;
        T power = 1;
        for (const char c : digits) whole = whole * 10 + static_cast<T>(c - '0');
        for (long long d = std::abs(decimal); d > 0; --d) power *= 10;
        return sign(decimal < 0 ? whole / power : whole * power);
    }

    // Digits beyond those kept only tell that the value lies above the kept ones.
    const bool beyond = digits.size() > static_cast<std::size_t>(format.digits_kept);
    if (beyond) {
        decimal += static_cast<long long>(digits.size()) - format.digits_kept;
        digits.resize(static_cast<std::size_t>(format.digits_kept));
    }
    Natural numerator;
    for (const char c : digits) numerator.multiply_add(10, static_cast<std::uint32_t>(c - '0'));
    if (beyond) {
        numerator.multiply_add(10, 1);
        --decimal;
    }
    Natural denominator(1);
    for (long long d = decimal; d > 0; --d) numerator.multiply_add(10, 0);
    for (long long d = decimal; d < 0; ++d) denominator.multiply_add(10, 0);

    // numerator / (denominator x 2^exponent) within [2^(precision-1), 2^precision), or below
    // it at the least exponent.
    const auto scaled = [&](int e, Natural& n, Natural& d) {
        n = e < 0 ? numerator.shifted(-e) : numerator;
        d = e > 0 ? denominator.shifted(e) : denominator;
    };
    Natural n;
    Natural d;
    int exponent = numerator.bit_length() - denominator.bit_length() - format.precision;
    for (;;) {
        scaled(exponent, n, d);
        if (compare(n, d.shifted(format.precision - 1)) < 0) {
            --exponent;
        } else if (compare(n, d.shifted(format.precision)) >= 0) {
            ++exponent;
        } else {
            break;
        }
    }
    if (exponent < format.least_exponent) {
        exponent = format.least_exponent;
        scaled(exponent, n, d);
    }
    std::uint64_t significand = 0;
    for (int bit = format.precision; bit >= 0; --bit) {
        const Natural part = d.shifted(bit);
        if (compare(n, part) >= 0) {
            n.subtract(part);
            significand |= std::uint64_t{1} << bit;
        }
    }
    const int half = compare(n.shifted(1), d);
    if (half > 0 || (half == 0 && (significand & 1) != 0)) ++significand;
    const T value = std::ldexp(static_cast<T>(significand), exponent);
    if (significand == 0 || !std::isfinite(value)) return std::nullopt;
    return sign(value);
}

// Whether `digits` x 10^`exponent` reads back as `value`.
bool reads_back(std::uint64_t digits, int exponent, float value) {
    return read<float>(std::to_string(digits) + 'e' + std::to_string(exponent), single_format) ==
           value;
}

// The exact value of a finite, non-negative double in decimal: its digits, the most significant
// first (none for zero), and the power of ten of the last one.
struct Exact {
    std::string digits;
    int last = 0;
};

Exact exact_decimal(double magnitude) {
    Exact exact;
    if (magnitude == 0) return exact;
    // magnitude = significand x 2^exponent, with a whole significand.
    int binary = 0;
    std::uint64_t significand =
        static_cast<std::uint64_t>(std::ldexp(std::frexp(magnitude, &binary), 53));
    int exponent = binary - 53;
    while ((significand & 1) == 0) {
        significand >>= 1;
        ++exponent;
    }
    Natural value = Natural(static_cast<std::uint32_t>(significand >> 32)).shifted(32);
    value.multiply_add(1, static_cast<std::uint32_t>(significand));
    if (exponent >= 0) {
        value = value.shifted(exponent);
    } else {
        // significand / 2^k = significand x 5^k / 10^k
        for (int k = -exponent; k > 0; k -= 13) {
            std::uint32_t factor = 1;
            for (int i = 0; i < std::min(k, 13); ++i) factor *= 5;
            value.multiply_add(factor, 0);
        }
        exact.last = exponent;
    }
    std::string reversed;
    while (!value.is_zero()) {
        std::uint32_t part = value.divide(1'000'000'000);
        const bool more = !value.is_zero();
        for (int i = 0; i < 9 && (more || part != 0); ++i, part /= 10) {
            reversed += static_cast<char>('0' + part % 10);
        }
    }
    exact.digits.assign(reversed.rbegin(), reversed.rend());
    return exact;
}

// The exact value in whole units of 10^`least`, rounded half to even: its digits, none for zero.
std::string in_units_of(Exact exact, int least) {
    std::string& digits = exact.digits;
    if (exact.last < least) {
        const std::size_t dropped = static_cast<std::size_t>(least - exact.last);
        bool up = false;
        if (dropped <= digits.size()) {
            const std::size_t kept = digits.size() - dropped;
            const char first = digits[kept];
            const bool beyond_half = digits.find_first_not_of('0', kept + 1) != std::string::npos;
            const bool odd = kept > 0 && (digits[kept - 1] - '0') % 2 != 0;
            up = first > '5' || (first == '5' && (beyond_half || odd));
            digits.erase(kept);
        } else {
            digits.clear();  // below a tenth of a unit
        }
        if (up) {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            if (i == 0) {
                digits.insert(digits.begin(), '1');
            } else {
                ++digits[i - 1];
            }
        }
    } else if (!digits.empty()) {
        digits.append(static_cast<std::size_t>(exact.last - least), '0');
    }
    return digits;
}

}  // namespace

std::optional<float> read_float(std::string_view text) {
    return read<float>(text, single_format);
}

std::optional<double> read_double(std::string_view text) {
    return read<double>(text, double_format);
}

std::string shortest_text(float value) {
    if (!std::isfinite(value)) return {};
    std::string text = std::signbit(value) ? "-" : "";
    const float magnitude = std::fabs(value);
    if (magnitude == 0.0f) return text += '0';

    // The fewest significant digits that read back (nine always do), as `digits` x 10^`last`:
    // of each length the nearest, else one of its two neighbours.
    const Exact exact = exact_decimal(magnitude);
    const int power_of_exact_first = exact.last + static_cast<int>(exact.digits.size()) - 1;
    std::uint64_t digits = 0;
    int last = 0;
    std::uint64_t power = 1;  // 10^(precision - 1)
    for (int precision = 1; precision <= 9 && digits == 0; ++precision, power *= 10) {
        int exponent = power_of_exact_first - (precision - 1);
        std::string nearest_digits = in_units_of(exact, exponent);
        if (nearest_digits.size() > static_cast<std::size_t>(precision)) {
            // Rounded up to the next power of ten, a digit longer.
            nearest_digits.pop_back();
            ++exponent;
        }
        std::uint64_t nearest = 0;
        for (const char c : nearest_digits) {
            nearest = nearest * 10 + static_cast<std::uint64_t>(c - '0');
        }
        struct Candidate {
            std::uint64_t digits;
            int exponent;
        };
        // Below 10^(precision - 1) the numbers of this length are ten times finer.
        const Candidate below = nearest == power ? Candidate{power * 10 - 1, exponent - 1}
                                                 : Candidate{nearest - 1, exponent};
        for (const Candidate& candidate :
             {Candidate{nearest, exponent}, below, Candidate{nearest + 1, exponent}}) {
            if (candidate.digits != 0 &&
                reads_back(candidate.digits, candidate.exponent, magnitude)) {
                digits = candidate.digits;
                last = candidate.exponent;
                break;
            }
        }
    }
    while (digits != 0 && digits % 10 == 0) {
        digits /= 10;
        ++last;
    }

    const std::string significant = std::to_string(digits);
    const int count = static_cast<int>(significant.size());
    std::string plain;
    if (last > 0 && magnitude >= 16777216.0f) {
        // Every digit of a whole number is as short as zeros in their place: the exact ones.
        int binary = 0;
        const float fraction = std::frexp(magnitude, &binary);
        Natural whole =
            Natural(static_cast<std::uint32_t>(std::ldexp(fraction, 24))).shifted(binary - 24);
        while (!whole.is_zero())
            plain.insert(plain.begin(), static_cast<char>('0' + whole.divide(10)));
    } else if (last >= 0) {
        plain = significant;
        plain.append(static_cast<std::size_t>(last), '0');
    } else if (count > -last) {
        plain = significant;
        plain.insert(static_cast<std::size_t>(count + last), 1, '.');
    } else {
        plain = "0.";
        plain.append(static_cast<std::size_t>(-last - count), '0');
        plain += significant;
    }
    const int power_of_first = last + count - 1;
    const std::string exponent_text =
        (power_of_first < 0 ? "e-" : "e+") +
        whole_text(power_of_first < 0 ? -power_of_first : power_of_first, 2);
    std::string scientific(1, significant[0]);
    if (count > 1) {
        scientific += '.';
        scientific.append(significant, 1);
    }
    scientific += exponent_text;
    text += plain.size() <= scientific.size() ? plain : scientific;
    return text;
}

std::string fixed_text(double value, int decimals) {
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return text += "nan";
    if (std::isinf(value)) return text += "inf";
    const std::size_t places = static_cast<std::size_t>(std::max(decimals, 0));
    std::string units = in_units_of(exact_decimal(std::fabs(value)), -static_cast<int>(places));
    if (units.size() <= places) units.insert(0, places + 1 - units.size(), '0');
    text.append(units, 0, units.size() - places);
    if (places > 0) {
        text += '.';
        text.append(units, units.size() - places);
    }
    return text;
}
