// The system's one variant type: what an automation VARIANT is on Windows.
//
// A Variant carries a kind (the VT_* numbers, so code that tests kinds keeps
// its meaning) and one value. Integers of every width live in one 64-bit slot,
// Single, Double and Date in one double (a Date is the automation date: days
// since 1899-12-30, the fraction being the time of day), Currency as a count of
// ten-thousandths. A byte array is kind varArray|varByte. The dispatch kind
// holds an automation object, shared with whoever else holds it.
//
// Conversions follow the runtime's rules: Null converts to nothing and raises
// EVariantTypeCastError; Empty converts to 0, False or the empty text; text
// converts to numbers with the locale's decimal separator.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>

enum VarType : std::uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varDispatch = 9,
    varError = 10,
    varBoolean = 11,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varArray = 0x2000,
    varByteArray = varArray | varByte,
};

// The runtime's exception for a variant that cannot become the asked kind.
class EVariantTypeCastError : public std::runtime_error {
public:
    explicit EVariantTypeCastError(const QString& message);
    QString message() const;
};

// An automation object, as a dispatch variant holds it: the database engine's
// objects are ones.
class DispatchObject {
public:
    virtual ~DispatchObject();
};

class Variant {
public:
    Variant() = default;                        // Empty
    Variant(bool value);                        // Boolean
    Variant(int value);                         // Integer (32-bit)
    Variant(double value);                      // Double
    Variant(const QString& value);              // OleStr
    Variant(const char* value);                 // OleStr (UTF-8 literal)
    Variant(const QByteArray& bytes);           // byte array

    static Variant null();
    static Variant fromSmallint(std::int16_t value);
    static Variant fromShortInt(std::int8_t value);
    static Variant fromByte(std::uint8_t value);
    static Variant fromWord(std::uint16_t value);
    static Variant fromLongWord(std::uint32_t value);
    static Variant fromInt64(std::int64_t value);
    static Variant fromSingle(float value);
    static Variant fromCurrency(double value);  // rounded to four decimals
    static Variant fromCurrencyScaled(std::int64_t tenThousandths);
    static Variant fromDate(double oleDate);
    static Variant fromDateTime(const QDateTime& value);
    static Variant fromError(std::int32_t scode);
    static Variant fromDispatch(std::shared_ptr<DispatchObject> object);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == varEmpty; }
    bool isNull() const { return type_ == varNull; }
    bool isNullOrEmpty() const { return type_ == varEmpty || type_ == varNull; }
    bool isText() const { return type_ == varOleStr; }
    bool isNumeric() const;
    bool isByteArray() const { return type_ == varByteArray; }

    // Conversions; each raises EVariantTypeCastError where the runtime does.
    QString toString() const;
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    bool toBool() const;
    double toOleDate() const;
    QDateTime toDateTime() const;
    QByteArray toByteArray() const;
    std::int64_t currencyScaled() const;  // Currency kind only
    std::int32_t errorCode() const;       // Error kind only
    std::shared_ptr<DispatchObject> dispatch() const;  // Dispatch kind only

    // Same kind and same value (text compared exactly, objects by identity).
    bool operator==(const Variant& other) const;

    // The runtime's name of a kind, as conversion errors show it ("Null", "OleStr").
    static QString typeName(VarType type);

private:
    using Slot = std::variant<std::monostate, std::int64_t, double, QString, QByteArray,
                              std::shared_ptr<DispatchObject>>;
    Variant(VarType type, Slot value);
    [[noreturn]] void castError(VarType to) const;

    VarType type_ = varEmpty;
    Slot value_;
};

// Automation dates: days since 1899-12-30, the fraction the time of day
// (for negative dates the fraction still counts forward from midnight).
double dateTimeToOleDate(const QDateTime& value);
QDateTime oleDateToDateTime(double oleDate);
