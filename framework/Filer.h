// The component-streaming value format that stored descriptor settings use:
// each value is a one-byte value type followed by its bytes, little-endian.
// TWriter writes values at a stream's position, TReader reads them back; only
// the values the framework stores are modelled (lists, integers, floats,
// strings, Booleans and variants of those).
//
// Layouts: vaInt8/16/32/64 a signed integer of 1/2/4/8 bytes; vaExtended an
// 80-bit x87 float; vaDouble 8 bytes; vaSingle 4 bytes; vaCurrency a 64-bit
// count of ten-thousandths; vaDate an 8-byte automation date; vaString a
// 1-byte length and Windows-1252 bytes; vaLString a 4-byte length and
// Windows-1252 bytes; vaWString a 4-byte length in characters and UTF-16LE;
// vaUTF8String a 4-byte length in bytes and UTF-8; vaFalse, vaTrue, vaNil,
// vaNull, vaList carry no bytes (vaNull also ends a list).
#pragma once

#include "framework/RuntimeClasses.h"
#include "platform/rtl/Variant.h"

#include <QIODevice>
#include <QString>

#include <cstdint>

enum TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// A stream that ends early ("Stream read error") or holds a value of another
// type than the one asked for ("Invalid property value").
class EReadError : public Exception {
public:
    using Exception::Exception;
};

class TWriter {
public:
    // Writes at the stream's current position; the stream must be open for writing.
    explicit TWriter(QIODevice& stream);

    void WriteValue(TValueType value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    // The smallest of vaInt8, vaInt16, vaInt32 and vaInt64 that holds the value.
    void WriteInteger(std::int64_t value);
    void WriteBoolean(bool value);
    // vaExtended.
    void WriteFloat(double value);
    // vaUTF8String when the UTF-8 form is shorter than the UTF-16 form, else
    // vaWString (so the empty text is an empty vaWString).
    void WriteString(const QString& value);
    // vaWString.
    void WriteWideString(const QString& value);
    // By kind: Empty vaNil, Null vaNull, text vaWString, the integer kinds
    // WriteInteger, Single vaSingle, Double WriteFloat, Currency vaCurrency,
    // Date vaDate, Boolean vaFalse/vaTrue. Any other kind (arrays, errors)
    // raises EWriteError "Stream write error".
    void WriteVariant(const Variant& value);

private:
    void Write(const void* data, qint64 size);
    QIODevice& stream_;
};

class TReader {
public:
    // Reads from the stream's current position; the stream must be open for reading.
    explicit TReader(QIODevice& stream);

    // The type of the next value without reading it.
    TValueType NextValue();
    TValueType ReadValue();
    // Reads the next value type and raises "Invalid property value" when it is not the one given.
    void CheckValue(TValueType value);
    void ReadListBegin() { CheckValue(vaList); }
    void ReadListEnd() { CheckValue(vaNull); }
    // Any of the integer types.
    std::int64_t ReadInteger();
    // vaTrue or vaFalse.
    bool ReadBoolean();
    // vaExtended, vaDouble or vaSingle.
    double ReadFloat();
    // vaString, vaLString, vaWString or vaUTF8String.
    QString ReadString();
    // Every type WriteVariant writes, and the other string and float types;
    // vaInt8 reads as a signed 8-bit value. Other types raise "Stream read error".
    Variant ReadVariant();

private:
    void Read(void* data, qint64 size);
    QByteArray ReadBytes(qint64 size);
    template <class T>
    T ReadRaw();
    QIODevice& stream_;
};
