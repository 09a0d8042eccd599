/*
 * Checks the AccessValues decoders on literal inputs, with no file involved. dateText turns a
 * stored day count into ISO text, or into no value outside Jet's range. unicodeText reads plain or
 * compressed UTF-16 bytes. guidText, currencyScaled and decimalValue read fixed-size raw byte
 * arrays.
 */
#include "platform/jet/AccessValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct DateCase {
    double stored;
    const char* text;
};

TEST(AccessValuesTest, DecodesStoredDatesAcrossJetsWholeRange)
{
    // Day 0 is 1899-12-30 and the fraction is the time of day, so 36526.75 is 2000-01-01 at 18:00.
    // For -1.25, the day goes back one and the quarter counts forward, giving 1899-12-29 06:00.
    // For -1 - 86399.8/86400, 86399.8 s rounds to 86400, which rolls over to 1899-12-30 00:00. At
    // 2958465 + 86399.9/86400 the value stays 23:59:59 instead of rounding into year 10000.
    const DateCase cases[] = {
        {0.0, "1899-12-30T00:00:00"},
        {1.5, "1899-12-31T12:00:00"},
        {2.0, "1900-01-01T00:00:00"},
        {61.0, "1900-03-01T00:00:00"},   // no 29 February 1900
        {27293.0, "1974-09-21T00:00:00"},
        {36526.75, "2000-01-01T18:00:00"},
        {1.0 / 3.0, "1899-12-30T08:00:00"},
        // Before the base day the day counts back, the time still forward.
        {-0.5, "1899-12-30T12:00:00"},
        {-1.25, "1899-12-29T06:00:00"},
        {-36522.0, "1800-01-01T00:00:00"},
        {-36522.25, "1800-01-01T06:00:00"},
        {-657434.0, "0100-01-01T00:00:00"},
        {-657434.5, "0100-01-01T12:00:00"},
        // Rounding to the second.
        {0.5 + 0.4 / 86400.0, "1899-12-30T12:00:00"},
        {0.5 + 0.6 / 86400.0, "1899-12-30T12:00:01"},
        {1.0 - 0.2 / 86400.0, "1899-12-31T00:00:00"},
        {-1.0 - (86399.8 / 86400.0), "1899-12-30T00:00:00"},
        // The last second Jet holds, and a hair after it.
        {2958465.0 + 86399.0 / 86400.0, "9999-12-31T23:59:59"},
        {2958465.0 + 86399.9 / 86400.0, "9999-12-31T23:59:59"},
        {2958465.0, "9999-12-31T00:00:00"},
    };
    for (const DateCase& c : cases) {
        const std::optional<QString> text = AccessValues::dateText(c.stored);
        // ASSERT stops at a refused case before the next line dereferences an empty optional.
        ASSERT_TRUE(text.has_value()) << c.stored;
        EXPECT_EQ(text->toStdString(), c.text) << c.stored;
    }
}

TEST(AccessValuesTest, RefusesStoredValuesThatAreNoDate)
{
    // Refused: NaN, both infinities, 2958466 (the day after 9999-12-31), -657435 (the day before
    // 0100-01-01) and far-off magnitudes.
    for (double stored : {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 2958466.0, 1e300, -657435.0, -1e300})
        EXPECT_FALSE(AccessValues::dateText(stored).has_value()) << stored;
}

TEST(AccessValuesTest, DecodesPlainAndCompressedUnicodeText)
{
    // The vector is taken by value, so each call owns its bytes; an empty vector passes size 0 and
    // must give an empty string.
    const auto decode = [](std::vector<unsigned char> bytes) {
        return AccessValues::unicodeText(bytes.data(), bytes.size());
    };
    EXPECT_EQ(decode({0x1C, 0x04, 0x38, 0x04, 0x40, 0x04}), QStringLiteral(u"Мир"));
    EXPECT_EQ(decode({}), QString());
    // An odd trailing byte is no character.
    EXPECT_EQ(decode({'a', 0, 'b'}), QStringLiteral("a"));
    // A surrogate pair stays one character.
    EXPECT_EQ(decode({0x3D, 0xD8, 0x00, 0xDE}), QString::fromUtf8("\xF0\x9F\x98\x80"));
    // Compressed: one byte per Latin-1 character, each 00 switching mode.
    EXPECT_EQ(decode({0xFF, 0xFE, 'a', 0xE4, 0x00, 0x1C, 0x04, 0x38, 0x04, 0x00, 'z'}), QStringLiteral(u"aäМиz"));
    EXPECT_EQ(decode({0xFF, 0xFE}), QString());
    // After the marker, 00 switches to two-byte mode and leaves the lone byte 1C, which is an odd
    // trailing byte, so no character results.
    EXPECT_EQ(decode({0xFF, 0xFE, 0x00, 0x1C}), QString());
}

TEST(AccessValuesTest, DecodesGuidCurrencyAndDecimal)
{
    const unsigned char guid[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                    0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    // The first three groups print their bytes reversed (little-endian), and the last two print in
    // stored order.
    EXPECT_EQ(AccessValues::guidText(guid), QStringLiteral("{03020100-0504-0706-0809-0A0B0C0D0E0F}"));

    const unsigned char money[8] = {0xB8, 0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};   // -30536
    EXPECT_EQ(AccessValues::currencyScaled(money), -30536);
    const unsigned char big[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    // The largest signed 64-bit value comes back unchanged, with no overflow.
    EXPECT_EQ(AccessValues::currencyScaled(big), std::numeric_limits<std::int64_t>::max());

    unsigned char decimal[17] = {};
    decimal[13] = 0x39;   // least significant word 12345 (0x3039)
    decimal[14] = 0x30;
    // 12345 with scale 2 gives 123.45; setting byte 0 to 0x80 makes the same digits negative.
    EXPECT_DOUBLE_EQ(AccessValues::decimalValue(decimal, 2), 123.45);
    decimal[0] = 0x80;
    EXPECT_DOUBLE_EQ(AccessValues::decimalValue(decimal, 0), -12345.0);
    unsigned char large[17] = {};
    large[5] = 1;   // the second word from the top: 2^64
    EXPECT_DOUBLE_EQ(AccessValues::decimalValue(large, 0), std::ldexp(1.0, 64));
}

} // namespace
