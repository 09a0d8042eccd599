#include "platform/rtl/Variant.h"

#include "platform/rtl/FormatSettings.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

EVariantTypeCastError::EVariantTypeCastError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString EVariantTypeCastError::message() const { return QString::fromStdString(what()); }

DispatchObject::~DispatchObject() = default;

Variant::Variant(VarType type, Slot value) : type_(type), value_(std::move(value)) {}

Variant::Variant(bool value) : type_(varBoolean), value_(std::int64_t(value ? -1 : 0)) {}
Variant::Variant(int value) : type_(varInteger), value_(std::int64_t(value)) {}
Variant::Variant(double value) : type_(varDouble), value_(value) {}
Variant::Variant(const QString& value) : type_(varOleStr), value_(value) {}
Variant::Variant(const char* value) : type_(varOleStr), value_(QString::fromUtf8(value)) {}
Variant::Variant(const QByteArray& bytes) : type_(varByteArray), value_(bytes) {}

Variant Variant::null() { return Variant(varNull, std::monostate{}); }
Variant Variant::fromSmallint(std::int16_t v) { return Variant(varSmallint, std::int64_t(v)); }
Variant Variant::fromShortInt(std::int8_t v) { return Variant(varShortInt, std::int64_t(v)); }
Variant Variant::fromByte(std::uint8_t v) { return Variant(varByte, std::int64_t(v)); }
Variant Variant::fromWord(std::uint16_t v) { return Variant(varWord, std::int64_t(v)); }
Variant Variant::fromLongWord(std::uint32_t v) { return Variant(varLongWord, std::int64_t(v)); }
Variant Variant::fromInt64(std::int64_t v) { return Variant(varInt64, v); }
Variant Variant::fromSingle(float v) { return Variant(varSingle, double(v)); }
// Scales to ten-thousandths and rounds half away from zero: 1.23456 becomes 12345.6, which is
// stored as 12346.
Variant Variant::fromCurrency(double v) { return Variant(varCurrency, std::int64_t(std::llround(v * 10000.0))); }
Variant Variant::fromCurrencyScaled(std::int64_t v) { return Variant(varCurrency, v); }
Variant Variant::fromDate(double oleDate) { return Variant(varDate, oleDate); }
Variant Variant::fromDateTime(const QDateTime& v) { return Variant(varDate, dateTimeToOleDate(v)); }
Variant Variant::fromError(std::int32_t scode) { return Variant(varError, std::int64_t(scode)); }
Variant Variant::fromDispatch(std::shared_ptr<DispatchObject> object) { return Variant(varDispatch, std::move(object)); }

// Boolean, Date, Empty, Null and text count as non-numeric. In the conversions' default branches
// only the integer kinds reach this test, because Single, Double and Currency have their own
// cases.
bool Variant::isNumeric() const
{
    switch (type_) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
        return true;
    default:
        return false;
    }
}

QString Variant::typeName(VarType type)
{
    switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varDispatch: return "Dispatch";
    case varError: return "Error";
    case varBoolean: return "Boolean";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varByteArray: return "Array Byte";
    default: return "Unknown";
    }
}

// Always throws, and the message names both kinds through typeName. For example, a Null asked for
// an Integer gives: Could not convert variant of type (Null) into type (Integer).
void Variant::castError(VarType to) const
{
    throw EVariantTypeCastError(QString("Could not convert variant of type (%1) into type (%2)")
                                    .arg(typeName(type_), typeName(to)));
}

QString Variant::toString() const
{
    switch (type_) {
    case varEmpty: return QString();
    case varOleStr: return std::get<QString>(value_);
    case varBoolean: return std::get<std::int64_t>(value_) ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle: {
        // A Single prints with the digits a float holds, not the double's.
        char buf[32];
        // %.7G keeps seven significant digits and drops trailing zeros. 0.1f, held as
        // 0.100000001490116, prints as 0.1, and strtod turns that back into the double 0.1 before
        // formatting.
        std::snprintf(buf, sizeof buf, "%.7G", std::get<double>(value_));
        double shortest = std::strtod(buf, nullptr);
        return floatToText(shortest);
    }
    case varDouble: return floatToText(std::get<double>(value_));
    case varCurrency: return floatToText(double(std::get<std::int64_t>(value_)) / 10000.0);
    case varDate: return dateTimeToText(std::get<double>(value_));
    default:
        // Integer kinds print in plain decimal; Null, Error, Dispatch and byte arrays reach
        // castError.
        if (isNumeric())
            return QString::number(std::get<std::int64_t>(value_));
        castError(varOleStr);
    }
}

std::int64_t Variant::toInt64() const
{
    switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return std::get<std::int64_t>(value_);
    case varOleStr: {
        const QString t = std::get<QString>(value_).trimmed();
        bool ok = false;
        // Whole-number text is tried first, so large integers keep every digit. Only after that is
        // the text parsed as a float with the locale's decimal separator and rounded.
        qlonglong v = t.toLongLong(&ok);
        if (ok) return v;
        double d = 0;
        // The 9.2e18 bound keeps the rounded value inside the int64 range, whose limit is about
        // 9.22e18.
        if (textToFloat(t, d, formatSettings().decimalSeparator) && std::fabs(d) < 9.2e18)
            return std::llrint(d);
        castError(varInt64);
    }
    case varSingle: case varDouble: case varDate: {
        const double d = std::get<double>(value_);
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) castError(varInt64);
        return std::llrint(d);  // banker's rounding, as the runtime rounds
    }
    // Currency also rounds with llrint: under the default rounding mode, 25000 ten-thousandths
    // (2.5) gives 2, and 35000 gives 4.
    case varCurrency: return std::llrint(double(std::get<std::int64_t>(value_)) / 10000.0);
    default:
        if (isNumeric()) return std::get<std::int64_t>(value_);
        castError(varInt64);
    }
}

std::int32_t Variant::toInt() const
{
    if (type_ == varNull || type_ == varByteArray || type_ == varError || type_ == varDispatch)
        castError(varInteger);
    std::int64_t v = 0;
    // Any cast error from toInt64 is raised again with Integer as the target, so the message names
    // the kind that was asked for.
    try {
        v = toInt64();
    } catch (const EVariantTypeCastError&) {
        castError(varInteger);
    }
    // A value that converts but does not fit in 32 bits, such as 3000000000, raises instead of
    // wrapping.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        castError(varInteger);
    return std::int32_t(v);
}

double Variant::toDouble() const
{
    switch (type_) {
    case varEmpty: return 0.0;
    case varSingle: case varDouble: case varDate: return std::get<double>(value_);
    case varCurrency: return double(std::get<std::int64_t>(value_)) / 10000.0;
    case varBoolean: return double(std::get<std::int64_t>(value_));
    case varOleStr: {
        double d = 0;
        if (textToFloat(std::get<QString>(value_), d, formatSettings().decimalSeparator))
            return d;
        castError(varDouble);
    }
    default:
        if (isNumeric()) return double(std::get<std::int64_t>(value_));
        castError(varDouble);
    }
}

bool Variant::toBool() const
{
    switch (type_) {
    case varEmpty: return false;
    case varOleStr: {
        const QString t = std::get<QString>(value_).trimmed();
        // Text accepts True and False in any case after trimming, and then any number, so 0.0
        // gives false and 2 gives true.
        if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
        if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
        double d = 0;
        if (textToFloat(t, d, formatSettings().decimalSeparator)) return d != 0;
        castError(varBoolean);
    }
    case varSingle: case varDouble: case varDate: return std::get<double>(value_) != 0;
    default:
        // Boolean is tested here next to isNumeric because isNumeric leaves it out.
        if (isNumeric() || type_ == varBoolean) return std::get<std::int64_t>(value_) != 0;
        castError(varBoolean);
    }
}

double Variant::toOleDate() const
{
    if (type_ == varDate) return std::get<double>(value_);
    if (type_ == varOleStr) {
        const QString t = std::get<QString>(value_).trimmed();
        // Text becomes a date only in ISO form: 2000-01-01T12:00:00 gives 36526.5, and text in the
        // locale's date format raises.
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
        if (dt.isValid()) return dateTimeToOleDate(dt);
        castError(varDate);
    }
    if (type_ == varNull || type_ == varByteArray || type_ == varError || type_ == varDispatch)
        castError(varDate);
    // Every other kind is read as a day count, so Empty gives 0 (the base day, 1899-12-30) and
    // integer 2 gives 1900-01-01.
    return toDouble();
}

QDateTime Variant::toDateTime() const { return oleDateToDateTime(toOleDate()); }

QByteArray Variant::toByteArray() const
{
    if (type_ == varByteArray) return std::get<QByteArray>(value_);
    castError(varByteArray);
}

std::int64_t Variant::currencyScaled() const
{
    if (type_ != varCurrency) castError(varCurrency);
    return std::get<std::int64_t>(value_);
}

std::int32_t Variant::errorCode() const
{
    if (type_ != varError) castError(varError);
    return std::int32_t(std::get<std::int64_t>(value_));
}

std::shared_ptr<DispatchObject> Variant::dispatch() const
{
    if (type_ != varDispatch) castError(varDispatch);
    return std::get<std::shared_ptr<DispatchObject>>(value_);
}

// The kind is compared as well, so Integer 1 and Int64 1 differ, as do a Single and a Double of
// the same value. Dispatch objects compare by pointer through shared_ptr equality.
bool Variant::operator==(const Variant& other) const { return type_ == other.type_ && value_ == other.value_; }

double dateTimeToOleDate(const QDateTime& value)
{
    const QDate base(1899, 12, 30);
    const qint64 days = base.daysTo(value.date());
    // Example: 1899-12-29 06:00 gives days -1 and fraction 0.25, so the result is -1.25.
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the base day the fraction still counts forward from midnight,
    // so the sign of the whole number carries the day and the fraction adds away from zero.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime oleDateToDateTime(double oleDate)
{
    // Cuts off the whole days toward zero and takes the size of the fraction as the time of day.
    // So -1.25 gives 1899-12-29 06:00, which reverses dateTimeToOleDate.
    const double whole = std::trunc(oleDate);
    const double fraction = std::fabs(oleDate - whole);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    qint64 ms = std::llround(fraction * 86400000.0);
    // A fraction that rounds up to a full day (86400000 ms) would roll over to the next date. The
    // clamp holds it at 23:59:59.999 of the same date, and the result is tagged UTC.
    if (ms > 86399999) ms = 86399999;
    return QDateTime(date, QTime(0, 0).addMSecs(static_cast<int>(ms)), Qt::UTC);
}
