/*
 * Writes and reads the streaming format's tagged values. Each TWriter method emits a type byte
 * through WriteValue and then the payload, and the matching TReader method reads that byte back
 * and checks it before reading the payload. Floats pass through a private conversion to and from
 * the 80-bit form, because WriteFloat stores vaExtended. TReader::ReadVariant peeks at the type
 * byte with NextValue and leaves it unread for the typed readers, which consume it themselves. A
 * short read or write raises an exception instead of returning a value.
 */
#include "framework/Filer.h"

#include "platform/rtl/AnsiCodec.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const char* const ReadErrorText = "Stream read error";
const char* const PropertyValueErrorText = "Invalid property value";

// The 80-bit x87 form: 64-bit significand with an explicit integer bit, then
// 15 bits of exponent (bias 16383) and the sign.
void doubleToExtended(double value, unsigned char out[10])
{
    std::uint64_t mantissa = 0;
    std::uint16_t exponent = 0;
    // signbit is used rather than value < 0, so -0.0 and a negative NaN keep their sign; zero
    // leaves every other bit clear.
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (magnitude != 0.0) {
        int e = 0;
        const double m = std::frexp(magnitude, &e);  // magnitude = m * 2^e, m in [0.5, 1)
        // m * 2^64 lies in [2^63, 2^64), so bit 63, the integer bit, is always set; for 1.0, frexp
        // gives m = 0.5 and e = 1, so the mantissa is 0x8000000000000000 and the stored exponent
        // is 16383.
        mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        // The extended form reads the significand as 1.xxx, one binary place above m, hence e - 1.
        exponent = static_cast<std::uint16_t>(e - 1 + 16383);
    }
    if (negative)
        exponent |= 0x8000;
    // The significand goes in bytes 0 to 7, and the sign and exponent in bytes 8 and 9.
    qToLittleEndian(mantissa, out);
    qToLittleEndian(exponent, out + 8);
}

double extendedToDouble(const unsigned char in[10])
{
    const std::uint64_t mantissa = qFromLittleEndian<std::uint64_t>(in);
    const std::uint16_t field = qFromLittleEndian<std::uint16_t>(in + 8);
    const bool negative = field & 0x8000;
    const int exponent = field & 0x7FFF;
    double magnitude = 0.0;
    // With an all-ones exponent, shifting out the integer bit leaves the fraction: a zero fraction
    // is infinity, anything else NaN. Otherwise the value is mantissa × 2^(exponent − 16383 − 63):
    // mantissa 0x8000000000000000 with exponent 16383 gives 1.0, a zero mantissa stays zero, and a
    // result beyond double's range overflows to infinity.
    if (exponent == 0x7FFF)
        magnitude = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::quiet_NaN();
    else if (mantissa != 0)
        magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -magnitude : magnitude;
}

}  // namespace

// --- TWriter -------------------------------------------------------------------

TWriter::TWriter(QIODevice& stream) : stream_(stream) {}

// A size of zero or less writes nothing; a device that accepts fewer bytes than asked raises
// EWriteError.
void TWriter::Write(const void* data, qint64 size)
{
    if (size > 0 && stream_.write(static_cast<const char*>(data), size) != size)
        throw EWriteError("Stream write error");
}

// This is the type byte that opens every value; NextValue and the typed readers dispatch on it.
void TWriter::WriteValue(TValueType value)
{
    const auto byte = static_cast<std::uint8_t>(value);
    Write(&byte, 1);
}

void TWriter::WriteInteger(std::int64_t value)
{
    // Example: 200 is above 127, so it goes out as vaInt16 with bytes C8 00; -129 likewise needs
    // vaInt16.
    if (value >= -128 && value <= 127) {
        WriteValue(vaInt8);
        const auto v = static_cast<std::int8_t>(value);
        Write(&v, 1);
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(vaInt16);
        unsigned char bytes[2];
        qToLittleEndian(static_cast<std::int16_t>(value), bytes);
        Write(bytes, 2);
    } else if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        WriteValue(vaInt32);
        unsigned char bytes[4];
        qToLittleEndian(static_cast<std::int32_t>(value), bytes);
        Write(bytes, 4);
    } else {
        WriteValue(vaInt64);
        unsigned char bytes[8];
        qToLittleEndian(value, bytes);
        Write(bytes, 8);
    }
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

// Ten bytes follow the type byte even when a vaDouble would hold the value; ReadFloat accepts all
// three float types.
void TWriter::WriteFloat(double value)
{
    WriteValue(vaExtended);
    unsigned char bytes[10];
    doubleToExtended(value, bytes);
    Write(bytes, 10);
}

void TWriter::WriteString(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // value.size() counts UTF-16 units of two bytes each. "abc" has 3 UTF-8 bytes against 6, so it
    // goes as UTF-8, while text of characters that take three UTF-8 bytes, such as CJK, goes as
    // vaWString.
    if (utf8.size() < value.size() * 2) {
        WriteValue(vaUTF8String);
        unsigned char length[4];
        // This length counts bytes, not characters.
        qToLittleEndian(static_cast<std::int32_t>(utf8.size()), length);
        Write(length, 4);
        Write(utf8.constData(), utf8.size());
    } else {
        WriteWideString(value);
    }
}

void TWriter::WriteWideString(const QString& value)
{
    WriteValue(vaWString);
    unsigned char length[4];
    // The length counts UTF-16 units, so a character outside the basic plane counts as two.
    qToLittleEndian(static_cast<std::int32_t>(value.size()), length);
    Write(length, 4);
    // Each unit is placed little-endian in its own two-byte slot, and the whole buffer goes out in
    // one write.
    QByteArray units(value.size() * 2, '\0');
    for (int i = 0; i < value.size(); ++i)
        qToLittleEndian(value[i].unicode(), units.data() + 2 * i);
    Write(units.constData(), units.size());
}

void TWriter::WriteVariant(const Variant& value)
{
    // A scratch buffer shared by the fixed-size cases below.
    unsigned char bytes[8];
    switch (value.type()) {
    case varEmpty:
        WriteValue(vaNil);
        break;
    case varNull:
        WriteValue(vaNull);
        break;
    case varOleStr:
        WriteWideString(value.toString());
        break;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
        WriteInteger(value.toInt64());
        break;
    case varSingle: {
        WriteValue(vaSingle);
        // The variant's double is narrowed to float, and the float's bits are stored unchanged.
        const float f = static_cast<float>(value.toDouble());
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        qToLittleEndian(bits, bytes);
        Write(bytes, 4);
        break;
    }
    case varDouble:
        WriteFloat(value.toDouble());
        break;
    case varCurrency:
        WriteValue(vaCurrency);
        // The currency goes out as its scaled 64-bit integer of ten-thousandths.
        qToLittleEndian(value.currencyScaled(), bytes);
        Write(bytes, 8);
        break;
    case varDate: {
        WriteValue(vaDate);
        // The automation date is a double, stored by its IEEE bits.
        const double d = value.toOleDate();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        qToLittleEndian(bits, bytes);
        Write(bytes, 8);
        break;
    }
    case varBoolean:
        WriteBoolean(value.toBool());
        break;
    default:
        throw EWriteError("Stream write error");
    }
}

// --- TReader -------------------------------------------------------------------

TReader::TReader(QIODevice& stream) : stream_(stream) {}

// A device that returns fewer bytes, or -1 on error, raises; any bytes already taken stay
// consumed.
void TReader::Read(void* data, qint64 size)
{
    if (size > 0 && stream_.read(static_cast<char*>(data), size) != size)
        throw EReadError(ReadErrorText);
}

QByteArray TReader::ReadBytes(qint64 size)
{
    // A length that the stream cannot hold is damage, not a reason to allocate.
    if (size < 0 || size > stream_.bytesAvailable())
        throw EReadError(ReadErrorText);
    QByteArray bytes(size, '\0');
    Read(bytes.data(), size);
    return bytes;
}

// Reads sizeof(T) bytes and decodes them little-endian; every fixed-size field goes through here.
template <class T>
T TReader::ReadRaw()
{
    unsigned char bytes[sizeof(T)];
    Read(bytes, sizeof(T));
    return qFromLittleEndian<T>(bytes);
}

// ReadVariant relies on peek leaving the byte in place: the typed reader it then calls reads the
// same byte again.
TValueType TReader::NextValue()
{
    char byte = 0;
    if (stream_.peek(&byte, 1) != 1)
        throw EReadError(ReadErrorText);
    return static_cast<TValueType>(static_cast<std::uint8_t>(byte));
}

TValueType TReader::ReadValue() { return static_cast<TValueType>(ReadRaw<std::uint8_t>()); }

void TReader::CheckValue(TValueType value)
{
    if (ReadValue() != value)
        throw EReadError(PropertyValueErrorText);
}

// Each width is sign-extended to 64 bits, so a vaInt8 byte FF reads as -1.
std::int64_t TReader::ReadInteger()
{
    switch (ReadValue()) {
    case vaInt8:
        return ReadRaw<std::int8_t>();
    case vaInt16:
        return ReadRaw<std::int16_t>();
    case vaInt32:
        return ReadRaw<std::int32_t>();
    case vaInt64:
        return ReadRaw<std::int64_t>();
    default:
        throw EReadError(PropertyValueErrorText);
    }
}

bool TReader::ReadBoolean()
{
    switch (ReadValue()) {
    case vaTrue:
        return true;
    case vaFalse:
        return false;
    default:
        throw EReadError(PropertyValueErrorText);
    }
}

// vaSingle widens exactly; vaExtended is rounded to double's 53-bit significand when its 64-bit
// mantissa is converted.
double TReader::ReadFloat()
{
    switch (ReadValue()) {
    case vaExtended: {
        unsigned char bytes[10];
        Read(bytes, 10);
        return extendedToDouble(bytes);
    }
    case vaDouble: {
        const std::uint64_t bits = ReadRaw<std::uint64_t>();
        double d = 0;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    case vaSingle: {
        const std::uint32_t bits = ReadRaw<std::uint32_t>();
        float f = 0;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    default:
        throw EReadError(PropertyValueErrorText);
    }
}

// vaString's one-byte length limits it to 255 bytes; a negative 32-bit length is refused by
// ReadBytes.
QString TReader::ReadString()
{
    switch (ReadValue()) {
    case vaString:
        return fromAnsi(ReadBytes(ReadRaw<std::uint8_t>()));
    case vaLString:
        return fromAnsi(ReadBytes(ReadRaw<std::int32_t>()));
    case vaUTF8String:
        return QString::fromUtf8(ReadBytes(ReadRaw<std::int32_t>()));
    case vaWString: {
        const std::int32_t length = ReadRaw<std::int32_t>();
        // The length is checked in characters before it is doubled, so length * 2 cannot exceed
        // the bytes available.
        if (length < 0 || length > stream_.bytesAvailable() / 2)
            throw EReadError(ReadErrorText);
        const QByteArray bytes = ReadBytes(qint64(length) * 2);
        QString text(length, QChar());
        for (int i = 0; i < length; ++i)
            text[i] = QChar(qFromLittleEndian<char16_t>(bytes.constData() + 2 * i));
        return text;
    }
    default:
        throw EReadError(PropertyValueErrorText);
    }
}

Variant TReader::ReadVariant()
{
    // This only peeks. The integer, float, string and Boolean cases leave the type byte for the
    // typed reader, while the other cases consume it here with ReadValue before reading the
    // payload.
    switch (NextValue()) {
    case vaNil:
        ReadValue();
        return Variant();
    case vaNull:
        ReadValue();
        return Variant::null();
    case vaInt8:
        // Each integer width maps to its own variant kind, so a value comes back with the kind
        // WriteInteger chose for its size: a varInteger 5 written by WriteVariant returns as a
        // ShortInt.
        return Variant::fromShortInt(static_cast<std::int8_t>(ReadInteger()));
    case vaInt16:
        return Variant::fromSmallint(static_cast<std::int16_t>(ReadInteger()));
    case vaInt32:
        return Variant(static_cast<int>(ReadInteger()));
    case vaInt64:
        return Variant::fromInt64(ReadInteger());
    case vaExtended:
    case vaDouble:
        // vaExtended and vaDouble both become a Double variant.
        return Variant(ReadFloat());
    case vaSingle:
        // The cast back to float is exact, because ReadFloat only widened the value.
        return Variant::fromSingle(static_cast<float>(ReadFloat()));
    case vaCurrency:
        ReadValue();
        return Variant::fromCurrencyScaled(ReadRaw<std::int64_t>());
    case vaDate: {
        ReadValue();
        const std::uint64_t bits = ReadRaw<std::uint64_t>();
        double d = 0;
        std::memcpy(&d, &bits, 8);
        return Variant::fromDate(d);
    }
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
        return Variant(ReadString());
    case vaFalse:
    case vaTrue:
        return Variant(ReadBoolean());
    // vaList, vaIdent, vaBinary, vaSet and vaCollection end up here.
    default:
        throw EReadError(ReadErrorText);
    }
}
