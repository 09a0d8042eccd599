// Decoding of the values an Access (Jet) file stores, byte for byte.
//
// These functions read only the bytes they are given: the caller checks that
// the bytes lie inside the page. None of them touches libmdb, so each can be
// tested on known byte patterns.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace AccessValues {

// A stored date-time (days since 1899-12-30; for dates before that day the
// integer part counts back and the fraction still runs forward through the
// day) as "yyyy-MM-ddTHH:mm:ss", rounded to the second. No value outside
// the years 100 to 9999 is a date Jet can hold: those give nothing.
std::optional<QString> dateText(double stored);

// Jet 4 text: UTF-16LE, or the compressed form that starts with FF FE and
// switches between one-byte (Latin-1) and two-byte characters at each 00.
QString unicodeText(const unsigned char* bytes, std::size_t length);

// A Replication ID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (16 bytes).
QString guidText(const unsigned char* bytes);

// A Currency value: a signed 64-bit count of ten-thousandths (8 bytes).
std::int64_t currencyScaled(const unsigned char* bytes);

// A Decimal value (17 bytes: sign, then a 128-bit magnitude as four 32-bit
// little-endian words, most significant first) divided by 10^scale.
double decimalValue(const unsigned char* bytes, int scale);

std::uint16_t get16(const unsigned char* bytes);
std::uint32_t get32(const unsigned char* bytes);

} // namespace AccessValues
