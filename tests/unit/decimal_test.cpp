#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/decimal.h"

namespace {

// The standard library's own shortest form, which the settings file was written with before.
std::string standard_text(float value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc{} ? std::string(buffer, end) : std::string();
}

std::optional<float> standard_read(std::string_view text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

float from_bits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Every level in hundredths, whole levels up to a monitor's largest value, the smallest
// values, powers of two, and values at random over the whole range of the levels and beyond.
std::vector<float> levels() {
    std::vector<float> values;
    for (int i = 0; i <= 10000; ++i) values.push_back(static_cast<float>(i) / 100.0f);
    for (int i = 100; i <= 65535; i += i < 1000 ? 1 : 97) values.push_back(static_cast<float>(i));
    values.push_back(65535.0f);
    for (std::uint32_t bits = 1; bits < 2000; ++bits) values.push_back(from_bits(bits));
    for (int p = -149; p <= 127; ++p) values.push_back(std::ldexp(1.0f, p));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> level(0, 0x477FFF00u);  // 0 to 65535
    std::uniform_int_distribution<std::uint32_t> finite(0, 0x7F7FFFFFu);
    for (int i = 0; i < 4000; ++i) values.push_back(from_bits(level(random)));
    for (int i = 0; i < 500; ++i) values.push_back(from_bits(finite(random)));
    return values;
}

}  // namespace

TEST(Decimal, WritesTheShortestFormTheStandardLibraryWrites) {
    for (const float value : levels()) {
        const std::string text = shortest_text(value);
        ASSERT_EQ(text, standard_text(value)) << value;
        const std::optional<float> back = read_float(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_EQ(*back, value) << text;
    }
    for (const float value : {-0.0f, -1.0f, -12.5f, -1e-45f, -3.4028235e38f}) {
        EXPECT_EQ(shortest_text(value), standard_text(value)) << value;
    }
    EXPECT_EQ(shortest_text(std::numeric_limits<float>::infinity()), "");
    EXPECT_EQ(shortest_text(std::numeric_limits<float>::quiet_NaN()), "");
}

TEST(Decimal, ReadsWhatTheStandardLibraryReadsAndRefusesTheRest) {
    const char* texts[] = {
        "0",
        "-0",
        "40",
        "040",
        "12.5",
        "5.",
        ".5",
        "0.1",
        "33.3",
        "1e2",
        "1E2",
        "1e+2",
        "1e-2",
        "100e-2",
        "0.30000001",
        "3.4028234e38",
        "3.4028236e38",
        "1e39",
        "1e-45",
        "1e-46",
        "1e-50",
        "7e-46",
        "1.17549435e-38",
        "0e999999",
        "0.0000000000000000000000000000000000000000000001",
        "16777217",
        "123456789012345678901234567890",
        "99.999999999999999999",
        "",
        "-",
        ".",
        "-.",
        "+5",
        "--5",
        " 5",
        "5 ",
        "0x10",
        "0x1p3",
        "1e",
        "1e+",
        "e5",
        "1.2.3",
        "inf",
        "-inf",
        "infinity",
        "nan",
        "NAN",
        "1,5",
        "5%",
    };
    for (const char* text : texts) {
        const std::optional<float> ours = read_float(text);
        const std::optional<float> standard = standard_read(text);
        ASSERT_EQ(ours.has_value(), standard.has_value()) << text;
        if (ours) {
            EXPECT_EQ(std::memcmp(&*ours, &*standard, sizeof(float)), 0) << text;
        }
    }
    // Decimals at random: up to 25 digits, a point anywhere, an exponent or none.
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int digits = 1 + static_cast<int>(random() % 25);
        for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + random() % 10);
        text.insert(text.begin() + random() % (digits + 1), '.');
        if (random() % 3 == 0) {
            text += 'e';
            text += std::to_string(static_cast<int>(random() % 100) - 60);
        }
        const std::optional<float> ours = read_float(text);
        const std::optional<float> standard = standard_read(text);
        ASSERT_EQ(ours.has_value(), standard.has_value()) << text;
        if (ours) {
            ASSERT_EQ(*ours, *standard) << text;
        }
    }
    EXPECT_EQ(read_double("40.6"), 40.6);
    EXPECT_EQ(read_double("1e308"), 1e308);
    EXPECT_FALSE(read_double("1e309"));
    EXPECT_FALSE(read_double("40 %"));
}

namespace {

// What the C library prints for "%.<decimals>f".
std::string printed_fixed(double value, int decimals) {
    std::vector<char> buffer(400 + static_cast<std::size_t>(decimals));
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    return buffer.data();
}

double double_from_bits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

TEST(Decimal, FixedTextIsWhatTheCLibraryPrints) {
    struct Case {
        double value;
        int decimals;
    };
    const double smallest = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {0.0, 4},
        {-0.0, 4},      // the sign stays
        {-0.00001, 4},  // rounds to zero, and keeps its sign
        {0.0, 0},
        {0.5, 0},  // exact halves go to the even neighbour
        {1.5, 0},
        {2.5, 0},
        {-2.5, 0},
        {0.125, 2},
        {0.375, 2},
        {1.00005, 4},  // not a half in binary: below or above it
        {0.00005, 4},
        {9.99995, 4},  // a carry through every digit, into a new one
        {9.99999, 4},
        {999.99999, 4},
        {0.99995, 4},
        {48.8566, 4},
        {-33.9249, 4},
        {-180.0, 4},
        {1e-5, 4},
        {static_cast<double>(0.1f), 4},  // a float's value, exact in a double
        {static_cast<double>(48.8566f), 4},
        {static_cast<double>(0.1f), 30},
        {123456789.123456789, 4},
        {4503599627370496.5, 0},  // 2^52 + 0.5
        {9007199254740993.0, 4},  // above 2^53: whole numbers only
        {1e22, 4},
        {1e23, 4},
        {1e300, 4},
        {std::numeric_limits<double>::max(), 4},
        {std::numeric_limits<double>::min(), 4},
        {std::numeric_limits<double>::min(), 330},
        {smallest, 4},
        {smallest, 1074},  // every digit of the smallest value
        {-smallest, 1080},
        {std::numeric_limits<double>::infinity(), 4},
        {-std::numeric_limits<double>::infinity(), 4},
        {std::numeric_limits<double>::quiet_NaN(), 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixed_text(c.value, c.decimals), printed_fixed(c.value, c.decimals))
            << c.value << " with " << c.decimals;
    }
}

TEST(Decimal, FixedTextOfFloatsAndDoublesAcrossTheirRange) {
    // Every 99991st float, promoted to double as where a float is printed.
    for (std::uint64_t bits = 0; bits < 0x7F800000u; bits += 99991) {
        const double value = from_bits(static_cast<std::uint32_t>(bits));
        ASSERT_EQ(fixed_text(value, 4), printed_fixed(value, 4)) << bits;
        ASSERT_EQ(fixed_text(-value, 2), printed_fixed(-value, 2)) << bits;
    }
    // Doubles at random over every finite value, and in a place's range of degrees, with a
    // number of decimals at random.
    std::mt19937_64 random(3);
    std::uniform_int_distribution<std::uint64_t> finite(0, 0x7FEFFFFFFFFFFFFFu);
    std::uniform_real_distribution<double> degrees(-180.0, 180.0);
    for (int i = 0; i < 5000; ++i) {
        const double value = double_from_bits(finite(random));
        const int decimals = static_cast<int>(random() % 25);
        ASSERT_EQ(fixed_text(value, decimals), printed_fixed(value, decimals)) << value;
    }
    for (int i = 0; i < 20000; ++i) {
        const double value = degrees(random);
        ASSERT_EQ(fixed_text(value, 4), printed_fixed(value, 4)) << value;
    }
    // Values on a half of the last decimal kept, exactly in binary: n/32 with 4 decimals is
    // such a half whenever its fifth decimal is 5 and nothing follows.
    for (int n = -3200; n <= 3200; ++n) {
        const double value = n / 32.0;
        ASSERT_EQ(fixed_text(value, 4), printed_fixed(value, 4)) << value;
        ASSERT_EQ(fixed_text(value, 1), printed_fixed(value, 1)) << value;
    }
}

TEST(Decimal, ShortestTextOfFloatsAcrossTheirRange) {
    // Every 300007th float, on top of the levels above: the standard library's shortest form,
    // and read back as the very value.
    for (std::uint64_t bits = 1; bits < 0x7F800000u; bits += 300007) {
        const float value = from_bits(static_cast<std::uint32_t>(bits));
        const std::string text = shortest_text(value);
        ASSERT_EQ(text, standard_text(value)) << bits;
        ASSERT_EQ(read_float(text), value) << text;
    }
}
