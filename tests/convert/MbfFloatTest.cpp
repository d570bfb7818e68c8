// The 4-byte Microsoft Binary Format of MetaStock's price files and MASTER.
#include "MbfFloat.h"
#include "MetaStockReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

using namespace pelmora;

namespace {

std::string hex(const MbfBytes& bytes)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

} // namespace

TEST(MbfFloat, KnownValuesHaveTheirBytes)
{
    // File order: mantissa low to high (sign in the top bit of the third byte), exponent.
    const struct {
        double value;
        const char* bytes;
        double readBack;
    } cases[] = {
        {0, "00 00 00 00", 0},
        {-0.0, "00 00 00 00", 0},
        {1, "00 00 00 81", 1},
        {-1, "00 00 80 81", -1},
        {0.5, "00 00 00 80", 0.5},
        {100.25, "00 80 48 87", 100.25},
        // From a price file MetaStock wrote in 1990, as a 1995 mailing-list post dumped it:
        // the day 900402 (2 April 1990) and an index level of 238.37.
        {900402, "20 d3 5b 94", 900402},
        {238.37, "b8 5e 6e 88", double(238.37f)},
        // Days: 5 March 2024 is 1240305.
        {1240305, "88 67 17 95", 1240305},
        // Volumes: exact up to 2^24, then rounded to the nearest value held, ties to even.
        {16777216, "00 00 00 99", 16777216},
        {16777217, "00 00 00 99", 16777216},
        {16777219, "02 00 00 99", 16777220},
        {123456789, "a3 79 6b 9b", 123456792},
        // The largest value the format holds.
        {std::ldexp(1.0 - std::ldexp(1.0, -24), 127), "ff ff 7f ff", std::ldexp(1.0 - std::ldexp(1.0, -24), 127)},
        // Too small to hold: zero.
        {1e-40, "00 00 00 00", 0},
    };
    for (const auto& c : cases) {
        const auto bytes = toMbf(c.value);
        ASSERT_TRUE(bytes) << c.value;
        EXPECT_EQ(hex(*bytes), c.bytes) << c.value;
        EXPECT_EQ(fromMbf(*bytes), c.readBack) << c.value;
    }
}

TEST(MbfFloat, WhatTheFormatCannotHoldIsRefused)
{
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e39, -1e39, std::ldexp(1.0, 127)})
        EXPECT_FALSE(toMbf(value)) << value;
}

TEST(MbfFloat, EverySingleInItsRangeGoesThereAndBackExactly)
{
    // The formats have the same 24-bit mantissa: an IEEE single within the format's
    // exponents is held without loss.
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::uint32_t> bits;
    int tried = 0;
    while (tried < 200000) {
        const std::uint32_t pattern = bits(random);
        float value;
        std::memcpy(&value, &pattern, 4);
        const int exponent = int((pattern >> 23) & 0xFF);
        // IEEE's biased exponent e is the format's e + 2: up to 253 fits, 255 is not finite.
        if (exponent < 1 || exponent > 253)
            continue;
        ++tried;
        const auto mbf = toMbf(value);
        ASSERT_TRUE(mbf) << value;
        ASSERT_EQ(fromMbf(*mbf), double(value)) << value;
    }
}

TEST(MbfFloat, TheTestsReaderDecodesAsTheWriterDoes)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 100000; ++i) {
        MbfBytes bytes{std::uint8_t(byte(random)), std::uint8_t(byte(random)), std::uint8_t(byte(random)),
                       std::uint8_t(byte(random))};
        const double value = fromMbf(bytes);
        ASSERT_EQ(msreader::mbfToDouble(bytes.data()), value) << hex(bytes);
        // And every value with a non-zero exponent is written back as the same bytes.
        if (bytes[3] != 0) {
            ASSERT_EQ(hex(*toMbf(value)), hex(bytes));
        }
    }
}
