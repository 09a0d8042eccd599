// Values as Jet checks, stores and reads them, and the SQL functions the engine
// puts on its connections (the Unicode NOCASE collation, Jet's LIKE, JET_CHECK
// and the Jet functions of the translator).
//
// Storage: Boolean 0/1; Byte, Integer, Long as integers; Currency, Single,
// Double as reals; Date as ISO-8601 text ("2001-02-03T04:05:06", ".zzz" when
// there are milliseconds); Text and Memo as text (a Memo whose text SQLite's
// NUMERIC affinity would turn into a number, or whose chunk bytes are not
// UTF-8, is kept as a blob of its bytes); Long binary as a blob.
#include "platform/jet/JetInternal.h"

#include "platform/rtl/FormatSettings.h"

#include <QDateTime>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace jet::detail {

SqlValue SqlValue::fromColumn(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return integer(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: return real(sqlite3_column_double(st, col));
    case SQLITE_TEXT: {
        SqlValue v;
        v.kind = Text;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        v.bytes = QByteArray(p, sqlite3_column_bytes(st, col));
        return v;
    }
    // A zero-length blob comes back as a null pointer, so an empty but non-null QByteArray("") is
    // built instead. That keeps it apart from the null array that a default SqlValue holds, and
    // asReadBack below predicts exactly this form.
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, col));
        const int n = sqlite3_column_bytes(st, col);
        return blob(n ? QByteArray(p, n) : QByteArray(""));
    }
    default: return null();
    }
}

// SQLITE_STATIC means SQLite does not copy the bytes. This SqlValue's bytes must therefore stay
// alive and unchanged until the statement is reset with new bindings or finalized.
void SqlValue::bind(sqlite3_stmt* st, int param) const
{
    switch (kind) {
    case Null: sqlite3_bind_null(st, param); break;
    case Int: sqlite3_bind_int64(st, param, i); break;
    case Real: sqlite3_bind_double(st, param, d); break;
    case Text: sqlite3_bind_text(st, param, bytes.constData(), int(bytes.size()), SQLITE_STATIC); break;
    case Blob: sqlite3_bind_blob(st, param, bytes.constData(), int(bytes.size()), SQLITE_STATIC); break;
    }
}

namespace {

// Text longer than 60 characters is cut to its first 57 plus "...", while the full length is still
// reported. A 100-character text shows 57 characters and "(text of 100 characters)". A kind whose
// toString throws is described by its type name alone.
QString describeValue(const Variant& v)
{
    if (v.isText()) {
        const QString t = v.toString();
        return QStringLiteral("'%1' (text of %2 characters)").arg(t.size() > 60 ? t.left(57) + "..." : t).arg(t.size());
    }
    if (v.isByteArray()) return QStringLiteral("a byte array of %1 bytes").arg(v.toByteArray().size());
    try {
        return QStringLiteral("%1 (%2)").arg(v.toString(), Variant::typeName(v.type()));
    } catch (...) {
        return QStringLiteral("a value of kind %1").arg(Variant::typeName(v.type()));
    }
}

QString where(const TableDef& t, const ColumnDef& c)
{
    return QStringLiteral("'%1.%2' (%3)").arg(t.name, c.name, jetTypeName(c.type, c.width));
}

// The error number is errConversion for stored values and errTypeMismatchInCriteria for seek keys,
// as chosen by the callers from their forSeek flag.
[[noreturn]] void conversionError(const TableDef& t, const ColumnDef& c, const Variant& v, int number)
{
    raise(number, QStringLiteral("Data type conversion error: %1 cannot be stored in the field %2 of table '%3'.")
                      .arg(describeValue(v), where(t, c), t.name));
}

[[noreturn]] void overflow(const TableDef& t, const ColumnDef& c, const Variant& v, const QString& range)
{
    raise(errNumericOverflow, QStringLiteral("Numeric field overflow: %1 is outside the range %2 of the field %3 "
                                             "of table '%4'.")
                                  .arg(describeValue(v), range, where(t, c), t.name));
}

// ASCII whitespace is trimmed first, and the first remaining byte must be a digit, sign or dot.
// After that, strtod must consume the entire rest. " 12.5 " and "1e5" pass, while "-" fails
// because strtod consumes nothing and end stays on the '-'. "abc" fails on its first byte.
bool looksNumeric(const QByteArray& utf8)
{
    // SQLite's NUMERIC affinity turns such text into a number; a Memo keeps it as a blob instead.
    int b = 0, e = int(utf8.size());
    while (b < e && std::isspace(static_cast<unsigned char>(utf8[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(utf8[e - 1]))) --e;
    if (b == e) return false;
    const char c = utf8[b];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
    const std::string s(utf8.constData() + b, std::size_t(e - b));
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

}  // namespace

// The UTF-8 test is a round trip through QString: invalid sequences decode to replacement
// characters, so the re-encoded bytes differ. Numeric-looking text in a column without TEXT
// affinity goes to a blob because SQLite would otherwise store "00123" as the integer 123 and lose
// the zeros.
SqlValue memoStorage(QByteArray utf8, bool textAffinity)
{
    const bool validUtf8 = QString::fromUtf8(utf8).toUtf8() == utf8;
    if (!validUtf8 || (!textAffinity && looksNumeric(utf8))) return SqlValue::blob(std::move(utf8));
    SqlValue v;
    v.kind = SqlValue::Text;
    v.bytes = std::move(utf8);
    return v;
}

namespace {

// Floating, date, currency and text values are range-checked as doubles with half a unit of slack,
// then rounded. For a Byte, 255.4 passes and rounds to 255. 255.5 also passes the slack test, but
// llrint gives 256, so the second check below rejects it.
std::int64_t integerOf(const TableDef& t, const ColumnDef& c, const Variant& v, std::int64_t lo, std::int64_t hi,
                       bool forSeek)
{
    const int convNumber = forSeek ? int(errTypeMismatchInCriteria) : int(errConversion);
    // Byte arrays, error values and dispatch values are refused before any conversion is tried.
    if (v.isByteArray() || v.type() == varError || v.type() == varDispatch) conversionError(t, c, v, convNumber);
    double asDouble = 0;
    bool isFloat = false;
    if (v.type() == varSingle || v.type() == varDouble || v.type() == varDate || v.type() == varCurrency) {
        asDouble = v.toDouble();
        isFloat = true;
    } else if (v.isText()) {
        try {
            asDouble = v.toDouble();
            isFloat = true;
        } catch (const EVariantTypeCastError&) {
            conversionError(t, c, v, convNumber);
        }
    }
    std::int64_t n = 0;
    if (isFloat) {
        if (!std::isfinite(asDouble) || asDouble < double(lo) - 0.5 || asDouble > double(hi) + 0.5)
            overflow(t, c, v, QStringLiteral("%1 to %2").arg(lo).arg(hi));
        n = std::llrint(asDouble);  // banker's rounding, as Jet rounds
    } else {
        // Integers, booleans and other non-floating kinds come through toInt64 exactly and only
        // meet the range check below.
        n = v.toInt64();
    }
    if (n < lo || n > hi) overflow(t, c, v, QStringLiteral("%1 to %2").arg(lo).arg(hi));
    return n;
}

// toStorage and toSeekKey both use this. forSeek changes the error number, skips the Text width
// check and keeps Memo keys as plain text. Null or Empty becomes SQL NULL for every Jet type. Any
// EVariantTypeCastError thrown by a Variant conversion inside the switch is turned into a
// conversion error.
SqlValue convert(const TableDef& t, const ColumnDef& c, const Variant& v, bool forSeek)
{
    if (v.isNullOrEmpty()) return SqlValue::null();
    const int convNumber = forSeek ? int(errTypeMismatchInCriteria) : int(errConversion);
    try {
        switch (c.type) {
        case JetType::Boolean:
            if (v.isByteArray()) conversionError(t, c, v, convNumber);
            return SqlValue::integer(v.toBool() ? 1 : 0);
        case JetType::Byte: return SqlValue::integer(integerOf(t, c, v, 0, 255, forSeek));
        case JetType::Integer: return SqlValue::integer(integerOf(t, c, v, -32768, 32767, forSeek));
        case JetType::Long:
            return SqlValue::integer(integerOf(t, c, v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(), forSeek));
        case JetType::Currency: {
            if (v.isByteArray()) conversionError(t, c, v, convNumber);
            const double d = v.type() == varCurrency ? double(v.currencyScaled()) / 10000.0 : v.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > 922337203685477.0)
                overflow(t, c, v, "-922,337,203,685,477.5808 to 922,337,203,685,477.5807");
            return SqlValue::real(std::round(d * 10000.0) / 10000.0);
        }
        case JetType::Single: {
            if (v.isByteArray()) conversionError(t, c, v, convNumber);
            const double d = v.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
                overflow(t, c, v, "of a Single");
            // The value is narrowed to float and widened back, so the stored real is exactly the
            // Single value. 0.1 is stored as 0.100000001490116119384765625.
            return SqlValue::real(double(float(d)));
        }
        case JetType::Double: {
            if (v.isByteArray()) conversionError(t, c, v, convNumber);
            return SqlValue::real(v.toDouble());
        }
        case JetType::Date: {
            // Booleans are refused here even though other numeric kinds are accepted as OLE dates.
            if (v.isByteArray() || v.type() == varBoolean) conversionError(t, c, v, convNumber);
            const double ole = v.toOleDate();
            // OLE day -657434 is 100-01-01 and 2958466 is 10000-01-01, so the upper bound is
            // exclusive and all of 9999-12-31 still fits.
            if (!std::isfinite(ole) || ole < -657434.0 || ole >= 2958466.0)
                overflow(t, c, v, "of dates (100-01-01 to 9999-12-31)");
            return SqlValue::text(dateToStorage(ole));
        }
        case JetType::Text: {
            if (v.isByteArray()) conversionError(t, c, v, convNumber);
            const QString s = v.toString();
            // Width is counted in QString UTF-16 units. A character outside the Basic Multilingual
            // Plane therefore counts as two.
            if (!forSeek && c.width > 0 && s.size() > c.width)
                raise(errFieldTooSmall,
                      QStringLiteral("The field is too small to accept the amount of data you attempted to add: "
                                     "%1 characters into the field '%2' of table '%3', which is %4 (width %5).")
                          .arg(s.size())
                          .arg(c.name, t.name, jetTypeName(c.type, c.width))
                          .arg(c.width));
            return SqlValue::text(s);
        }
        case JetType::Memo:
            // Bytes given for a Memo are stored as text when they are valid UTF-8 (and not
            // numeric-looking in a non-TEXT column), and as a blob otherwise.
            if (v.isByteArray()) return memoStorage(v.toByteArray(), c.affinity == Affinity::Text);
            if (forSeek) return SqlValue::text(v.toString());
            return memoStorage(v.toString().toUtf8(), c.affinity == Affinity::Text);
        case JetType::LongBinary:
            if (v.isByteArray()) return SqlValue::blob(v.toByteArray());
            if (v.isText()) {
                const QString s = v.toString();
                // Text stored in a Long binary field keeps its raw UTF-16 units in host byte
                // order, two bytes per unit, so "AB" becomes 4 bytes.
                return SqlValue::blob(QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2));
            }
            conversionError(t, c, v, convNumber);
        }
    } catch (const EVariantTypeCastError&) {
        conversionError(t, c, v, convNumber);
    }
    // Reached only for a Jet type none of the cases above handles.
    conversionError(t, c, v, convNumber);
}

// Reals are rounded to nearest, with ties to even. Text and blobs parse as whole trimmed decimal
// integers, and toLongLong yields 0 on failure, so "12.7" gives 0. Null gives 0.
std::int64_t asInt(const SqlValue& v)
{
    switch (v.kind) {
    case SqlValue::Int: return v.i;
    case SqlValue::Real: return std::llrint(v.d);
    case SqlValue::Text: case SqlValue::Blob: return QString::fromUtf8(v.bytes).trimmed().toLongLong();
    default: return 0;
    }
}

double asDouble(const SqlValue& v)
{
    switch (v.kind) {
    case SqlValue::Int: return double(v.i);
    case SqlValue::Real: return v.d;
    case SqlValue::Text: case SqlValue::Blob: return QString::fromUtf8(v.bytes).trimmed().toDouble();
    default: return 0;
    }
}

// Accepts "yyyy-MM-dd", optionally followed by 'T' or a space and a time of the form HH:mm,
// HH:mm:ss or HH:mm:ss.zzz. "2001-02-03 04:05" takes the five-character HH:mm branch. The
// QDateTime is built in UTC so no time-zone shift enters the OLE date.
bool parseIsoDate(const QString& s, double& ole)
{
    const QString t = s.trimmed();
    if (t.size() < 10) return false;
    const QDate d = QDate::fromString(t.left(10), "yyyy-MM-dd");
    if (!d.isValid()) return false;
    QTime tm(0, 0);
    if (t.size() > 10) {
        if (t[10] != 'T' && t[10] != ' ') return false;
        const QString rest = t.mid(11);
        tm = QTime::fromString(rest, rest.contains('.') ? "HH:mm:ss.zzz" : (rest.size() == 5 ? "HH:mm" : "HH:mm:ss"));
        if (!tm.isValid()) return false;
    }
    ole = dateTimeToOleDate(QDateTime(d, tm, Qt::UTC));
    return true;
}

}  // namespace

// Writes the storage form that parseIsoDate reads back. Milliseconds are appended only when
// non-zero and padded to three digits, so 5 ms gives ".005". For years below 1000, everything
// before the first '-' is replaced by the year zero-padded to four digits, so year 100 reads
// "0100-...".
QString dateToStorage(double oleDate)
{
    const QDateTime dt = oleDateToDateTime(oleDate);
    QString s = dt.date().toString("yyyy-MM-dd") + 'T' + dt.time().toString("HH:mm:ss");
    if (dt.time().msec() != 0) s += '.' + QString::number(dt.time().msec()).rightJustified(3, '0');
    if (dt.date().year() < 1000) s = QString::number(dt.date().year()).rightJustified(4, '0') + s.mid(s.indexOf('-'));
    return s;
}

namespace {

// Text SQLite's NUMERIC, INTEGER and REAL affinities certainly keep as text: it has no digit, or
// a byte that no number may hold (SQLite converts only text that reads as a number as a whole).
bool certainlyNotANumber(const QByteArray& utf8)
{
    // The allowed bytes are those that could still appear in some SQLite number: digits, signs, a
    // dot, an exponent letter, a space, NUL or a control character from tab to carriage return.
    // "abc" returns true. "1 2" returns false because it cannot be ruled out, and false only means
    // "maybe".
    bool digit = false;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= '0' && c <= '9') digit = true;
        else if (!(c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || c == ' ' || c == 0 || (c >= 9 && c <= 13)))
            return true;
    }
    return !digit;
}

// Bytes as SqlValue::fromColumn reads them back: an empty text or blob is an empty, not a null, array.
void asReadBack(QByteArray& bytes)
{
    if (bytes.isEmpty()) bytes = QByteArray("");
}

}  // namespace

// Predicts what reading v back gives after SQLite stores it in a column of this affinity. When the
// prediction is sure, v is rewritten in place to that form and true is returned. Otherwise v is
// left as is and false is returned.
bool toStoredForm(const ColumnDef& column, SqlValue& v)
{
    switch (v.kind) {
    case SqlValue::Null: return true;
    case SqlValue::Blob: asReadBack(v.bytes); return true;
    case SqlValue::Int:
        switch (column.affinity) {
        case Affinity::Text: return false;  // stored as its decimal text
        case Affinity::Real:                // read back as a real
            // Beyond 2^53 a double cannot hold every integer, so the read-back real might not
            // equal the value.
            if (v.i > (std::int64_t(1) << 53) || v.i < -(std::int64_t(1) << 53)) return false;
            v = SqlValue::real(double(v.i));
            return true;
        default: return true;
        }
    case SqlValue::Real:
        // NaN, infinities and negative zero are left unpredicted.
        if (!std::isfinite(v.d) || (v.d == 0 && std::signbit(v.d))) return false;
        switch (column.affinity) {
        case Affinity::Text: return false;
        case Affinity::Blob: case Affinity::Real: return true;
        case Affinity::Numeric: case Affinity::Integer:
            // A whole number becomes an integer.
            if (std::fabs(v.d) > 9.0e18) return false;
            if (const auto n = std::int64_t(v.d); double(n) == v.d) v = SqlValue::integer(n);
            return true;
        }
        return false;
    case SqlValue::Text:
        // In any affinity other than TEXT or BLOB, text that might read as a number could be
        // converted by SQLite, so only text that certainlyNotANumber clears is predicted.
        if (column.affinity != Affinity::Text && column.affinity != Affinity::Blob && !certainlyNotANumber(v.bytes))
            return false;
        asReadBack(v.bytes);
        return true;
    }
    return false;
}

// The AutoNumber check comes before conversion, so any value is refused for such a field, Null
// included.
SqlValue toStorage(const TableDef& table, const ColumnDef& column, const Variant& value)
{
    if (column.autoNumber)
        raise(errFieldNotUpdatable, QStringLiteral("Field cannot be updated: '%1.%2' is an AutoNumber field, "
                                                   "which the engine fills.")
                                        .arg(table.name, column.name));
    return convert(table, column, value, false);
}

// Builds a key for comparing against stored values. There is no AutoNumber check, so AutoNumber
// fields can be sought, and Text keys are not width-checked.
SqlValue toSeekKey(const TableDef& table, const ColumnDef& column, const Variant& value)
{
    return convert(table, column, value, true);
}

// Reads a stored value back under the column's Jet type. A value whose storage class differs from
// the one convert writes, such as text in a Long column, is coerced through asInt or asDouble.
Variant toVariant(const SqlValue& v, JetType type)
{
    if (v.kind == SqlValue::Null) return Variant::null();
    switch (type) {
    // A real is tested directly against zero, because asInt would round 0.5 to 0 and make it
    // false.
    case JetType::Boolean: return Variant(v.kind == SqlValue::Real ? v.d != 0 : asInt(v) != 0);
    case JetType::Byte: return Variant::fromByte(std::uint8_t(asInt(v)));
    case JetType::Integer: return Variant::fromSmallint(std::int16_t(asInt(v)));
    case JetType::Long: return Variant(int(asInt(v)));
    case JetType::Currency: return Variant::fromCurrency(asDouble(v));
    case JetType::Single: return Variant::fromSingle(float(asDouble(v)));
    case JetType::Double: return Variant(asDouble(v));
    case JetType::Date: {
        // Text that is not an ISO date comes back as its text rather than failing. Numbers are
        // taken as OLE dates.
        if (v.kind == SqlValue::Text || v.kind == SqlValue::Blob) {
            double ole = 0;
            if (parseIsoDate(QString::fromUtf8(v.bytes), ole)) return Variant::fromDate(ole);
            return Variant(QString::fromUtf8(v.bytes));
        }
        return Variant::fromDate(asDouble(v));
    }
    case JetType::Text:
    case JetType::Memo:
        if (v.kind == SqlValue::Int) return Variant(QString::number(v.i));
        // Fifteen significant digits print 0.1 as "0.1" rather than its full binary expansion.
        if (v.kind == SqlValue::Real) return Variant(QString::number(v.d, 'g', 15));
        return Variant(QString::fromUtf8(v.bytes));
    case JetType::LongBinary:
        if (v.kind == SqlValue::Text || v.kind == SqlValue::Blob) return Variant(v.bytes);
        // A numeric value in a Long binary field comes back as its decimal digits, with reals
        // rounded first.
        return Variant(QByteArray::number(qlonglong(asInt(v))));
    }
    return Variant::null();
}

// Used where no Jet type is known. Integers outside the int32 range become doubles, which are
// exact up to 2^53; for example, 2^40 becomes 1099511627776.0.
Variant toVariantUntyped(const SqlValue& v)
{
    switch (v.kind) {
    case SqlValue::Null: return Variant::null();
    case SqlValue::Int:
        if (v.i >= std::numeric_limits<std::int32_t>::min() && v.i <= std::numeric_limits<std::int32_t>::max())
            return Variant(int(v.i));
        return Variant(double(v.i));
    case SqlValue::Real: return Variant(v.d);
    case SqlValue::Text: return Variant(QString::fromUtf8(v.bytes));
    case SqlValue::Blob: return Variant(v.bytes);
    }
    return Variant::null();
}

// Numbers are rendered as the text they would have if stored as text, with 15 significant digits
// for reals. Null gives an empty array.
QByteArray chunkBytes(const SqlValue& v)
{
    switch (v.kind) {
    case SqlValue::Text: case SqlValue::Blob: return v.bytes;
    case SqlValue::Int: return QByteArray::number(qlonglong(v.i));
    case SqlValue::Real: return QByteArray::number(v.d, 'g', 15);
    default: return QByteArray();
    }
}

// Surrounding whitespace and any number of outer parenthesis pairs are stripped: "((0))" gives
// "0".
QString defaultLiteral(const ColumnDef& c)
{
    QString d = c.defaultSql.trimmed();
    while (d.startsWith('(') && d.endsWith(')')) d = d.mid(1, d.size() - 2).trimmed();
    return d;
}

// A quoted literal has each doubled quote undone, so 'it''s' gives it's. An integer is tried
// before a double, so "5" gives an integer and "5.5" gives a real. Any other text gives null, as
// the existing note says.
SqlValue defaultValue(const ColumnDef& c)
{
    const QString d = defaultLiteral(c);
    if (d.isEmpty() || d.compare("NULL", Qt::CaseInsensitive) == 0) return SqlValue::null();
    if (d.size() >= 2 && d.startsWith('\'') && d.endsWith('\'')) {
        const QString s = d.mid(1, d.size() - 2).replace("''", "'");
        return c.type == JetType::LongBinary ? SqlValue::blob(s.toUtf8()) : SqlValue::text(s);
    }
    bool ok = false;
    const qlonglong n = d.toLongLong(&ok);
    if (ok) return SqlValue::integer(n);
    const double x = d.toDouble(&ok);
    if (ok) return SqlValue::real(x);
    return SqlValue::null();  // an expression default: SQLite fills it on Update
}

// --- SQL functions on the engine's connections ----------------------------------------------

namespace {

// The top bit of each of the eight bytes in a word.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// 'A'..'Z' to 'a'..'z' in each byte of a word of ASCII bytes (no byte over 0x7f, so no sum
// below carries into the next byte).
inline std::uint64_t foldAsciiWord(std::uint64_t w)
{
    // For a byte b of at most 0x7f, b + 0x3f reaches 0x80 exactly when b >= 0x41, and b + 0x25
    // does so when b >= 0x5b, without carrying into the next byte. The top bit set in the first
    // sum but not the second, shifted right by 2, is 0x20. For 'Q' (0x51) the sums are 0x90 and
    // 0x76, so 0x20 is added, giving 'q'.
    const std::uint64_t atLeastA = w + 0x3f3f3f3f3f3f3f3full;    // high bit set where byte >= 'A'
    const std::uint64_t aboveZ = w + 0x2525252525252525ull;      // high bit set where byte > 'Z'
    return w | (((atLeastA & ~aboveZ) & kHighBits) >> 2);         // + 0x20 where upper case
}

// SQLite's collation callback, which returns -1, 0 or 1. ASCII is compared with 'A'..'Z' folded to
// lower case, so "ABC" against "abd" returns -1. As soon as a non-ASCII byte appears where the
// strings are compared, both whole strings are decoded and compared case-insensitively by QString
// instead.
int nocaseCompare(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = std::min(n1, n2);
    // Eight ASCII bytes at a time, each folded as the byte loop below folds it: words that fold
    // equal are skipped (keys of one index share long prefixes); the first word that differs or
    // holds a byte over 0x7f is compared byte by byte below.
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t wa, wb;
        std::memcpy(&wa, a + i, 8);
        std::memcpy(&wb, b + i, 8);
        // Breaking out leaves i at the start of the word that differs, so the byte loop
        // re-examines all eight of its bytes.
        if (((wa | wb) & kHighBits) != 0 || foldAsciiWord(wa) != foldAsciiWord(wb)) break;
    }
    for (; i < n; ++i) {
        unsigned ca = a[i], cb = b[i];
        if ((ca | cb) & 0x80) {
            const QString sa = QString::fromUtf8(reinterpret_cast<const char*>(a), n1);
            const QString sb = QString::fromUtf8(reinterpret_cast<const char*>(b), n2);
            const int r = sa.compare(sb, Qt::CaseInsensitive);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When the longer string's tail is pure ASCII, the shorter string sorts first: "ab" sorts
    // before "abc".
    if (n1 == n2) return 0;
    // The longer one may continue with characters that fold to nothing: compare properly then.
    const unsigned char* rest = n1 > n2 ? a + n : b + n;
    const int restLen = std::abs(n1 - n2);
    for (int i = 0; i < restLen; ++i)
        if (rest[i] & 0x80) {
            const int r = QString::fromUtf8(reinterpret_cast<const char*>(a), n1)
                              .compare(QString::fromUtf8(reinterpret_cast<const char*>(b), n2), Qt::CaseInsensitive);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
    return n1 < n2 ? -1 : 1;
}

// sqlite3_value_text renders numbers as text. The byte count is read after that call so it
// measures the UTF-8 form. A SQL NULL gives a null pointer, which becomes a null QString.
QString argText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool argNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed on return.
void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Integers within the int32 range become int Variants, and larger ones become 64-bit Variants.
Variant argVariant(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
        const auto i = sqlite3_value_int64(v);
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
            return Variant(int(i));
        return Variant::fromInt64(i);
    }
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT: return Variant(argText(v));
    case SQLITE_BLOB:
        return Variant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return Variant::null();
    }
}

// For "X LIKE Y", SQLite calls like(Y, X), so argv[0] is the pattern and argv[1] the text. The
// three-argument form is also registered so that the ESCAPE form raises this error instead of
// reaching SQLite's own like. A NULL operand gives NULL.
void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 2) {
        sqlite3_result_error(ctx, "LIKE ... ESCAPE is not part of Jet's SQL", -1);
        return;
    }
    if (argNull(argv[0]) || argNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, jetLike(argText(argv[1]), argText(argv[0])) ? 1 : 0);
}

// The user data is the DbCore given when the function was registered. The arguments are a table
// index, a column index and a value. The result is the value converted by toStorage. On a Jet
// error, the description becomes the SQL error text and the full error info is kept in
// core->lastCheckError.
void fnCheck(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* core = static_cast<DbCore*>(sqlite3_user_data(ctx));
    const int tid = sqlite3_value_int(argv[0]);
    const int cid = sqlite3_value_int(argv[1]);
    if (tid < 0 || tid >= int(core->schema.tables.size())) {
        sqlite3_result_error(ctx, "JET_CHECK: bad table", -1);
        return;
    }
    const TableDef& t = *core->schema.tables[std::size_t(tid)];
    const ColumnDef& c = t.columns[std::size_t(cid)];
    try {
        const SqlValue v = toStorage(t, c, argVariant(argv[2]));
        switch (v.kind) {
        case SqlValue::Null: sqlite3_result_null(ctx); break;
        case SqlValue::Int: sqlite3_result_int64(ctx, v.i); break;
        case SqlValue::Real: sqlite3_result_double(ctx, v.d); break;
        case SqlValue::Text: sqlite3_result_text(ctx, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT); break;
        case SqlValue::Blob: sqlite3_result_blob(ctx, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT); break;
        }
    } catch (const JetException& e) {
        core->lastCheckError = e.info();
        const QByteArray m = e.description().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    }
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toUpper());
}
void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toLower());
}
void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    // The length is counted in UTF-16 units of the decoded text.
    sqlite3_result_int(ctx, int(argText(argv[0]).size()));
}
void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    // A negative count is clamped to 0, giving the empty text.
    resultText(ctx, argText(argv[0]).left(std::max(0, sqlite3_value_int(argv[1]))));
}
void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).right(std::max(0, sqlite3_value_int(argv[1]))));
}
// The start position is 1-based and clamped to at least 1; a negative length counts as 0.
// Mid("abcdef", 2, 3) takes mid(1, 3), which is "bcd".
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    const int start = std::max(1, sqlite3_value_int(argv[1]));
    const QString s = argText(argv[0]);
    resultText(ctx, argc > 2 ? s.mid(start - 1, std::max(0, sqlite3_value_int(argv[2]))) : s.mid(start - 1));
}
// A non-null first argument is returned with its own storage class. Otherwise the second argument
// is returned, or empty text when there is only one argument.
void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (!argNull(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    if (argc > 1) return sqlite3_result_value(ctx, argv[1]);
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}
// With three or four arguments, the first is the start position. A fourth argument of 0 selects a
// case-sensitive search; anything else, and the two- and three-argument forms, search without
// case. The result is 1-based, and 0 means not found. InStr(3, "abcabc", "B") searches from index
// 2, finds index 4 and returns 5.
void fnInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    int start = 1, a = 0;
    if (argc >= 3) {
        start = sqlite3_value_int(argv[0]);
        a = 1;
    }
    if (argNull(argv[a]) || argNull(argv[a + 1])) return sqlite3_result_null(ctx);
    const Qt::CaseSensitivity cs = argc == 4 && sqlite3_value_int(argv[3]) == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString s = argText(argv[a]), f = argText(argv[a + 1]);
    if (start < 1) return sqlite3_result_error(ctx, "InStr: the start must be 1 or more", -1);
    // A start past the end of the text returns 0 without searching.
    if (start > s.size()) return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, int(s.indexOf(f, start - 1, cs) + 1));
}
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_error(ctx, "Invalid use of Null in Val", -1);
    QString s = argText(argv[0]);
    s.remove(' ').remove('\t');
    int i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i].isDigit()) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i].isDigit()) ++i;
    }
    const double d = s.left(i).toDouble();
    sqlite3_result_double(ctx, d);
}
// Kinds whose Variant toString throws produce an SQL error rather than an exception escaping into
// SQLite.
void fnCStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    try {
        resultText(ctx, argVariant(argv[0]).toString());
    } catch (...) {
        sqlite3_result_error(ctx, "CStr: the value cannot become text", -1);
    }
}
void fnCLng(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    try {
        sqlite3_result_int64(ctx, argVariant(argv[0]).toInt());
    } catch (...) {
        sqlite3_result_error(ctx, "CLng: type mismatch", -1);
    }
}
void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    try {
        sqlite3_result_double(ctx, argVariant(argv[0]).toDouble());
    } catch (...) {
        sqlite3_result_error(ctx, "CDbl: type mismatch", -1);
    }
}
// Text must parse as an ISO date, integers and reals are taken as OLE dates, and blobs are
// refused.
bool argDate(sqlite3_value* v, QDateTime& out)
{
    double ole = 0;
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        if (!parseIsoDate(argText(v), ole)) return false;
    } else if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
        ole = sqlite3_value_double(v);
    } else {
        return false;
    }
    out = oleDateToDateTime(ole);
    return true;
}
// Part selects the field returned: 0 is the year, 1 the month and 2 the day.
template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    QDateTime dt;
    if (!argDate(argv[0], dt)) return sqlite3_result_error(ctx, "Data type mismatch: not a date", -1);
    sqlite3_result_int(ctx, Part == 0 ? dt.date().year() : Part == 1 ? dt.date().month() : dt.date().day());
}
// The local wall-clock fields are kept but labelled UTC, so the stored text shows local time, the
// same way parseIsoDate reads it. Milliseconds are dropped, so no ".zzz" part is written.
void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QDateTime now = QDateTime::currentDateTime();
    resultText(ctx, dateToStorage(dateTimeToOleDate(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(),
                                                                                 now.time().second()), Qt::UTC))));
}
// Today's date at midnight, written in the same storage form as the Date fields.
void fnDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, dateToStorage(dateTimeToOleDate(QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC))));
}
void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, argNull(argv[0]) ? 1 : 0); }

// Letters are matched without case, and runs of one letter form a single token. A 'y' run of up to
// 2 gives two digits, and 3 or more give four. 'm' is always the month, because minutes are 'n'.
// "dd/mm/yyyy" on 2001-02-03 gives "03/02/2001".
QString formatDate(const QDateTime& dt, const QString& fmt)
{
    // Jet's date tokens: yyyy yy mm m dd d hh h nn n ss s; anything else is copied.
    QString out;
    const QString f = fmt;
    int i = 0;
    auto run = [&](QChar ch) {
        int n = 0;
        while (i + n < f.size() && f[i + n].toLower() == ch) ++n;
        return n;
    };
    while (i < f.size()) {
        const QChar ch = f[i].toLower();
        int n = 0;
        if (ch == 'y') {
            n = run('y');
            out += n >= 3 ? QString::number(dt.date().year()).rightJustified(4, '0')
                          : QString::number(dt.date().year() % 100).rightJustified(2, '0');
        } else if (ch == 'm') {
            n = run('m');
            out += n >= 2 ? QString::number(dt.date().month()).rightJustified(2, '0') : QString::number(dt.date().month());
        } else if (ch == 'd') {
            n = run('d');
            out += n >= 2 ? QString::number(dt.date().day()).rightJustified(2, '0') : QString::number(dt.date().day());
        } else if (ch == 'h') {
            n = run('h');
            out += n >= 2 ? QString::number(dt.time().hour()).rightJustified(2, '0') : QString::number(dt.time().hour());
        } else if (ch == 'n') {
            n = run('n');
            out += n >= 2 ? QString::number(dt.time().minute()).rightJustified(2, '0')
                          : QString::number(dt.time().minute());
        } else if (ch == 's') {
            n = run('s');
            out += n >= 2 ? QString::number(dt.time().second()).rightJustified(2, '0')
                          : QString::number(dt.time().second());
        } else {
            out += f[i];
            n = 1;
        }
        i += n;
    }
    return out;
}

QString formatNumber(double d, const QString& fmt)
{
    const int dot = int(fmt.indexOf('.'));
    const QString intPart = dot < 0 ? fmt : fmt.left(dot);
    const QString fracPart = dot < 0 ? QString() : fmt.mid(dot + 1);
    const int decimals = int(fracPart.count('0') + fracPart.count('#'));
    const int minInt = int(intPart.count('0'));
    const bool thousands = intPart.contains(',');
    const bool negative = d < 0;
    QString digits = QString::number(std::fabs(d), 'f', decimals);
    QString whole = digits.section('.', 0, 0), frac = digits.section('.', 1);
    while (whole.size() < minInt) whole.prepend('0');
    if (minInt == 0 && whole == "0") whole.clear();
    if (thousands)
        for (int k = int(whole.size()) - 3; k > 0; k -= 3) whole.insert(k, ',');
    QString out = whole;
    if (decimals > 0) out += '.' + frac;
    return negative ? '-' + out : out;
}

// Text that parses as a date is formatted with the date tokens, or returned unchanged when there
// is no format. A number is treated as an OLE date when the format holds y, m or d, and as a
// number otherwise. Everything else comes back as its text.
void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argNull(argv[0])) return sqlite3_result_null(ctx);
    const QString fmt = argc > 1 ? argText(argv[1]) : QString();
    QDateTime dt;
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_TEXT && argDate(argv[0], dt)) return resultText(ctx, fmt.isEmpty() ? argText(argv[0]) : formatDate(dt, fmt));
    if ((t == SQLITE_INTEGER || t == SQLITE_FLOAT) && !fmt.isEmpty()) {
        const QString lf = fmt.toLower();
        if (lf.contains('y') || lf.contains('m') || lf.contains('d')) {
            argDate(argv[0], dt);
            return resultText(ctx, formatDate(dt, fmt));
        }
        return resultText(ctx, formatNumber(sqlite3_value_double(argv[0]), fmt));
    }
    resultText(ctx, argText(argv[0]));
}

// SQLITE_DETERMINISTIC lets SQLite evaluate a call once for equal arguments. data becomes the user
// data that sqlite3_user_data returns inside the function.
void add(sqlite3* db, const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**),
         bool deterministic = true, void* data = nullptr)
{
    sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0), data, fn,
                               nullptr, nullptr, nullptr);
}

}  // namespace

// Both sides are case-folded, and the pattern is compiled into elements. A '[' without a closing
// ']' is a literal. Ranges are stored as lo,hi pairs and single characters as c,c, so "[a-cx]"
// stores "acxx".
bool jetLike(const QString& textIn, const QString& patternIn)
{
    const QString text = textIn.toCaseFolded();
    const QString pat = patternIn.toCaseFolded();
    // Pattern elements: '*' (any run) or a one-character matcher.
    struct Elem {
        enum { Star, Any, Digit, Char, Set } kind;
        QChar ch;
        QString set;  // pairs lo,hi
        bool negate = false;
    };
    std::vector<Elem> el;
    for (int i = 0; i < pat.size(); ++i) {
        const QChar c = pat[i];
        if (c == '*') {
            el.push_back({Elem::Star, {}, {}, false});
        } else if (c == '?') {
            el.push_back({Elem::Any, {}, {}, false});
        } else if (c == '#') {
            el.push_back({Elem::Digit, {}, {}, false});
        } else if (c == '[') {
            const int close = int(pat.indexOf(']', i + 1));
            if (close < 0) {
                el.push_back({Elem::Char, c, {}, false});
                continue;
            }
            QString body = pat.mid(i + 1, close - i - 1);
            Elem e{Elem::Set, {}, {}, false};
            // A body of just "!" is not negated, so "[!]" matches the character '!'.
            if (body.startsWith('!') && body.size() > 1) {
                e.negate = true;
                body = body.mid(1);
            }
            for (int k = 0; k < body.size(); ++k) {
                // A '-' in the last two positions is literal: "[a-]" holds 'a' and '-' as single
                // characters.
                if (k + 2 < body.size() && body[k + 1] == '-') {
                    e.set += body[k];
                    e.set += body[k + 2];
                    k += 2;
                } else {
                    e.set += body[k];
                    e.set += body[k];
                }
            }
            // "[]" becomes a null Char, which the erase below removes, so it matches zero
            // characters.
            if (body.isEmpty()) e = {Elem::Char, QChar(), {}, false};  // "[]" matches the empty text
            el.push_back(e);
            i = close;
        } else {
            el.push_back({Elem::Char, c, {}, false});
        }
    }
    auto one = [&](const Elem& e, QChar c) {
        switch (e.kind) {
        case Elem::Any: return true;
        case Elem::Digit: return c.isDigit();
        case Elem::Char: return e.ch == c;
        case Elem::Set: {
            bool in = false;
            for (int k = 0; k + 1 < e.set.size(); k += 2)
                if (c >= e.set[k] && c <= e.set[k + 1]) in = true;
            return in != e.negate;
        }
        default: return false;
        }
    };
    // Drop the empty-text matchers of "[]".
    std::erase_if(el, [](const Elem& e) { return e.kind == Elem::Char && e.ch.isNull(); });
    std::size_t p = 0, t = 0, starP = std::string::npos, starT = 0;
    const std::size_t n = std::size_t(text.size());
    // Classic wildcard matching with backtracking to the last star. On a mismatch, that star
    // absorbs one more text character and matching resumes after it. "*b" against "abb" lets the
    // star take "a" and "ab" in turn until the final "b" meets the end of the pattern.
    while (t < n) {
        if (p < el.size() && el[p].kind == Elem::Star) {
            starP = p++;
            starT = t;
        } else if (p < el.size() && one(el[p], text[qsizetype(t)])) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < el.size() && el[p].kind == Elem::Star) ++p;
    // Trailing stars match the empty remainder. Any other element left over means the text ran out
    // first.
    return p == el.size();
}

// Must be called on each connection. Registering NOCASE and like replaces SQLite's built-in
// collation and LIKE operator on that connection. fnCheck reads core, so core must outlive the
// connection's use of JET_CHECK. JET_NOW and JET_DATE are marked non-deterministic because their
// results change between calls.
void registerFunctions(sqlite3* db, DbCore* core)
{
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCompare, nullptr);
    add(db, "like", 2, fnLike);
    add(db, "like", 3, fnLike);
    add(db, "JET_CHECK", 3, fnCheck, true, core);
    add(db, "JET_UCASE", 1, fnUCase);
    add(db, "JET_LCASE", 1, fnLCase);
    add(db, "JET_LEN", 1, fnLen);
    add(db, "JET_LEFT", 2, fnLeft);
    add(db, "JET_RIGHT", 2, fnRight);
    add(db, "JET_MID", 2, fnMid);
    add(db, "JET_MID", 3, fnMid);
    add(db, "JET_NZ", 1, fnNz);
    add(db, "JET_NZ", 2, fnNz);
    add(db, "JET_INSTR", 2, fnInStr);
    add(db, "JET_INSTR", 3, fnInStr);
    add(db, "JET_INSTR", 4, fnInStr);
    add(db, "JET_VAL", 1, fnVal);
    add(db, "JET_CSTR", 1, fnCStr);
    add(db, "JET_CLNG", 1, fnCLng);
    add(db, "JET_CDBL", 1, fnCDbl);
    add(db, "JET_YEAR", 1, fnDatePart<0>);
    add(db, "JET_MONTH", 1, fnDatePart<1>);
    add(db, "JET_DAY", 1, fnDatePart<2>);
    add(db, "JET_NOW", 0, fnNow, false);
    add(db, "JET_DATE", 0, fnDate, false);
    add(db, "JET_ISNULL", 1, fnIsNull);
    add(db, "JET_FORMAT", 1, fnFormat);
    add(db, "JET_FORMAT", 2, fnFormat);
}

}  // namespace jet::detail
