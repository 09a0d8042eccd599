/*
 * Turns the raw little-endian bytes of Access fields into numbers and Qt text: dates, Unicode
 * text, GUIDs, Currency and Decimal values. The caller must hand over enough bytes: 2 for get16, 4
 * for get32, 16 for guidText, 8 for currencyScaled and 17 for decimalValue, while unicodeText is
 * given its length.
 */
#include "platform/jet/AccessValues.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace AccessValues {

namespace {

// 0100-01-01 and 9999-12-31 as day numbers: the range of Jet's dates.
constexpr double firstDay = -657434.0;
constexpr double lastDay = 2958465.0;
constexpr qint64 secondsPerDay = 86400;

} // namespace

// Little-endian: the bytes 0x34 0x12 give 0x1234.
std::uint16_t get16(const unsigned char* bytes)
{
    return std::uint16_t(bytes[0] | (bytes[1] << 8));
}

std::uint32_t get32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16)
           | (std::uint32_t(bytes[3]) << 24);
}

std::optional<QString> dateText(double stored)
{
    // Negative values are not a plain count: -1.25 is 1899-12-29 06:00, the
    // day counted back and the time of day forward from its midnight.
    if (!std::isfinite(stored) || stored <= firstDay - 1.0 || stored >= lastDay + 1.0)
        return std::nullopt;
    // trunc rounds toward zero, so -1.25 gives days -1 and a fraction of 0.25 taken as a
    // magnitude, which is 21600 seconds forward from 1899-12-29.
    const double days = std::trunc(stored);
    qint64 seconds = std::llround(std::fabs(stored - days) * double(secondsPerDay));
    if (days == lastDay && seconds == secondsPerDay)
        seconds = secondsPerDay - 1;   // a hair before 10000-01-01 stays in 9999
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days) + seconds / secondsPerDay);
    const QTime time = QTime(0, 0).addSecs(int(seconds % secondsPerDay));
    // This final year check keeps the result within 0100 to 9999.
    if (date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return QStringLiteral("%1-%2-%3T%4")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.toString(QStringLiteral("HH:mm:ss")));
}

QString unicodeText(const unsigned char* bytes, std::size_t length)
{
    QString text;
    // A leading FF FE marks compressed text. It starts in one-byte mode, where each byte is a
    // Latin-1 character, and each zero byte switches between one-byte and two-byte UTF-16 units.
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text.reserve(int(length));
        bool compressed = true;
        std::size_t i = 2;
        while (i < length) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.append(QChar(bytes[i]));
                ++i;
            } else if (i + 1 < length) {
                text.append(QChar(get16(bytes + i)));
                i += 2;
            } else {
                break;   // an odd byte left over belongs to no character
            }
        }
        return text;
    }
    // Without the marker the bytes are plain UTF-16LE, and a trailing odd byte is dropped.
    text.reserve(int(length / 2));
    for (std::size_t i = 0; i + 1 < length; i += 2)
        text.append(QChar(get16(bytes + i)));
    return text;
}

QString guidText(const unsigned char* bytes)
{
    // The first three groups are stored little-endian, the last two as bytes.
    const auto hex = [](std::uint64_t value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    QString tail;
    for (int i = 10; i < 16; ++i)
        tail += hex(bytes[i], 2);
    return QStringLiteral("{%1-%2-%3-%4%5-%6}")
        .arg(hex(get32(bytes), 8), hex(get16(bytes + 4), 4), hex(get16(bytes + 6), 4), hex(bytes[8], 2),
             hex(bytes[9], 2), tail);
}

std::int64_t currencyScaled(const unsigned char* bytes)
{
    // The unsigned pattern is cast to signed so that negative amounts keep their two's-complement
    // value, and eight FF bytes give -1.
    const std::uint64_t value = std::uint64_t(get32(bytes)) | (std::uint64_t(get32(bytes + 4)) << 32);
    return std::int64_t(value);
}

double decimalValue(const unsigned char* bytes, int scale)
{
    long double magnitude = 0;
    // Bytes 1 to 16 are four little-endian 32-bit words, the most significant first, and the top
    // bit of byte 0 is the sign. For example, a magnitude of 12345 with scale 2 gives 123.45.
    for (int word = 0; word < 4; ++word)
        magnitude = magnitude * 4294967296.0L + get32(bytes + 1 + 4 * word);
    const long double value = magnitude / std::pow(10.0L, scale);
    return double((bytes[0] & 0x80) ? -value : value);
}

} // namespace AccessValues
