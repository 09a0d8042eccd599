// The text routines of LumCommonBase.
#include "foundation/LumCommonBase.h"

#include "platform/rtl/AnsiCodec.h"
#include "platform/rtl/Utf8.h"
#include "platform/rtl/FormatSettings.h"

#include <array>
#include <cmath>

// A surrogate pair maps as one character when its lower case is also outside
// the BMP, every other character by QChar::toLower.
QString LowerKeepingLength(const QString& text)
{
    QString out = text;
    QChar* p = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(p[i], p[i + 1]));
            if (QChar::requiresSurrogates(lower)) {
                p[i] = QChar(QChar::highSurrogate(lower));
                p[i + 1] = QChar(QChar::lowSurrogate(lower));
            }
            ++i;
            continue;
        }
        p[i] = p[i].toLower();
    }
    return out;
}

namespace {

// Position (1-based) of sought in text at or after from (1-based); 0 when none.
int findFrom(const QString& sought, const QString& text, int from = 1)
{
    if (sought.isEmpty())
        return 0;
    const qsizetype at = text.indexOf(sought, std::max(from, 1) - 1);
    return at < 0 ? 0 : int(at + 1);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    return c.unicode() - u'A' + 10;
}

// Named character references of HTML 4 that texts are likely to carry: the
// markup characters, Latin-1 and the common typographic ones.
struct NamedEntity {
    const char* name;
    char16_t code;
};

constexpr NamedEntity kEntities[] = {
    {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62},
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171},
    {"not", 172}, {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177},
    {"sup2", 178}, {"sup3", 179}, {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183},
    {"cedil", 184}, {"sup1", 185}, {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194},
    {"Atilde", 195}, {"Auml", 196}, {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199},
    {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204},
    {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209}, {"Ograve", 210},
    {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214}, {"times", 215},
    {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219}, {"Uuml", 220},
    {"Yacute", 221}, {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225},
    {"acirc", 226}, {"atilde", 227}, {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231},
    {"egrave", 232}, {"eacute", 233}, {"ecirc", 234}, {"euml", 235}, {"igrave", 236},
    {"iacute", 237}, {"icirc", 238}, {"iuml", 239}, {"eth", 240}, {"ntilde", 241}, {"ograve", 242},
    {"oacute", 243}, {"ocirc", 244}, {"otilde", 245}, {"ouml", 246}, {"divide", 247},
    {"oslash", 248}, {"ugrave", 249}, {"uacute", 250}, {"ucirc", 251}, {"uuml", 252},
    {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
    {"OElig", 0x152}, {"oelig", 0x153}, {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178},
    {"fnof", 0x192}, {"circ", 0x2C6}, {"tilde", 0x2DC}, {"ensp", 0x2002}, {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C}, {"zwj", 0x200D}, {"lrm", 0x200E}, {"rlm", 0x200F},
    {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sbquo", 0x201A},
    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"dagger", 0x2020}, {"Dagger", 0x2021},
    {"bull", 0x2022}, {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032}, {"Prime", 0x2033},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC}, {"trade", 0x2122},
};

// "&name;", "&#nnn;" and "&#xhh;" turned into their characters; anything
// else (an unknown name, a number out of range) stays as written.
QString htmlReferencesToText(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] != u'&') {
            out += text[i++];
            continue;
        }
        // A reference ends at a ";" at most 12 characters on: only those are
        // looked at, so a long run of "&" without one is read once.
        const qsizetype window = QStringView(text).mid(i + 1, 12).indexOf(u';');
        if (window < 0) {
            out += text[i++];
            continue;
        }
        const qsizetype semi = i + 1 + window;
        const QString ref = text.mid(i + 1, semi - i - 1);
        bool decoded = false;
        if (ref.startsWith(u'#') && ref.size() > 1) {
            bool ok = false;
            const bool hex = ref[1] == u'x' || ref[1] == u'X';
            const uint code = hex ? ref.mid(2).toUInt(&ok, 16) : ref.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                decoded = true;
            }
        } else {
            for (const NamedEntity& e : kEntities) {
                if (ref == QLatin1String(e.name)) {
                    out += QChar(e.code);
                    decoded = true;
                    break;
                }
            }
        }
        if (decoded) {
            i = semi + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The URL decoder: "%hh" gives a byte, every other character stands for
// itself. The bytes are UTF-8 when the whole (characters as UTF-8, escapes as
// their bytes) is valid UTF-8; otherwise each escaped byte is Windows-1252 and
// the other characters stay as they are.
QString urlDecode(const QString& text)
{
    auto isEscape = [&](qsizetype i) {
        return text[i] == u'%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
    };
    auto escapedByte = [&](qsizetype i) { return char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])); };

    QByteArray asUtf8;
    bool anyEscape = false;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEscape(i))
            continue;
        asUtf8 += QStringView(text).mid(runStart, i - runStart).toUtf8();
        asUtf8 += escapedByte(i);
        anyEscape = true;
        i += 2;
        runStart = i + 1;
    }
    if (!anyEscape)
        return text;
    asUtf8 += QStringView(text).mid(runStart).toUtf8();
    if (isValidUtf8(asUtf8))
        return QString::fromUtf8(asUtf8);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscape(i)) {
            out += fromAnsi(QByteArray(1, escapedByte(i)));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Month names by row (language) and month; the first equal prefix answers.
const std::array<std::array<const char16_t*, 12>, 6> kMonthNames = {{
    {u"january", u"february", u"march", u"april", u"may", u"june", u"july", u"august", u"september",
     u"october", u"november", u"december"},
    {u"jan", u"feb", u"mar", u"apr", u"may", u"jun", u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"},
    {u"januar", u"februar", u"m\u00e4rz", u"april", u"mai", u"juni", u"juli", u"august", u"september",
     u"oktober", u"november", u"dezember"},
    {u"janvier", u"f\u00e9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00fbt", u"septembre",
     u"octobre", u"novembre", u"d\u00e9cembre"},
    {u"enero", u"febrero", u"marzo", u"abril", u"mayo", u"junio", u"julio", u"agosto", u"septiembre",
     u"octubre", u"noviembre", u"diciembre"},
    {u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno", u"luglio", u"agosto", u"settembre",
     u"ottobre", u"novembre", u"dicembre"},
}};

}  // namespace

QString LeftText(const QString& text, int count)
{
    return count <= 0 ? QString() : text.left(count);
}

QString RightText(const QString& text, int count)
{
    return count <= 0 ? QString() : text.right(count);
}

QString TextFrom(const QString& text, int position)
{
    if (position <= 1)
        return text;
    return position > text.size() ? QString() : text.mid(position - 1);
}

QString ReplaceAt(const QString& text, int position, int count, const QString& newText)
{
    const qint64 after = qint64(position) + std::max(count, 0);
    return LeftText(text, position - 1) + newText
           + TextFrom(text, int(std::min<qint64>(after, qint64(text.size()) + 1)));
}

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText, bool ignoreCase)
{
    if (oldText.isEmpty() || text.isEmpty())
        return text;
    // The inserted text is never searched again, so the search runs through
    // the original text from left to right, one occurrence after the other.
    const QString haystack = ignoreCase ? LowerKeepingLength(text) : text;
    const QString needle = ignoreCase ? LowerKeepingLength(oldText) : oldText;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += newText;
        from = at + oldText.size();
    }
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

int CountOccurrences(const QString& separator, const QString& text)
{
    if (separator.isEmpty() || text.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, at + separator.size()))
        ++count;
    return count;
}

int LastPos(const QString& sought, const QString& text)
{
    if (sought.isEmpty())
        return 0;
    const qsizetype at = text.lastIndexOf(sought);
    return at < 0 ? 0 : int(at + 1);
}

QString TextBetween(const QString& text, const QString& startMarker, const QString& endMarker, bool caseSensitive)
{
    const QString copy = caseSensitive ? text : LowerKeepingLength(text);
    const QString start = caseSensitive ? startMarker : LowerKeepingLength(startMarker);
    const QString end = caseSensitive ? endMarker : LowerKeepingLength(endMarker);
    const int s = findFrom(start, copy);
    if (s == 0)
        return {};
    const int from = s + int(start.size());
    const int e = findFrom(end, copy, from);
    if (e == 0 || e <= from)
        return {};
    return text.mid(from - 1, e - from);
}

QString RepeatText(int count, const QString& text)
{
    return count <= 0 ? QString() : text.repeated(count);
}

QString DoubleQuotes(const QString& text)
{
    QString out = text;
    out.replace(u'"', QStringLiteral("\"\""));
    return out;
}

QString StripTrailingCRLF(const QString& text)
{
    return text.endsWith(QStringLiteral("\r\n")) ? text.left(text.size() - 2) : text;
}

QString VariantToText(const Variant& value)
{
    if (value.isNullOrEmpty())
        return {};
    QString text = value.toString();
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

Variant ChooseVariant(bool flag, const Variant& first, const Variant& second)
{
    return flag ? first : second;
}

bool IsAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isNumber())
            return false;
    return true;
}

bool IsAllLowerCase(const QString& text)
{
    for (QChar c : text)
        if (c.category() != QChar::Letter_Lowercase)
            return false;
    return true;
}

bool IsAllUpperCase(const QString& text)
{
    for (QChar c : text)
        if (c.isLetter() && c.category() != QChar::Letter_Uppercase)
            return false;
    return true;
}

bool IsURL(const QString& text)
{
    const QString lower = LowerKeepingLength(text);
    return lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("ftp://"))
           || lower.startsWith(QStringLiteral("ftp.")) || lower.startsWith(QStringLiteral("www."))
           || lower.contains(u'/');
}

namespace {

// The one reading of a delimited line that GetField and GetFields share. The
// line is read as if the delimiter were appended when it does not end with
// one (the copy is never made: the imports read every line of large files);
// every double quote toggles a quoted state unless ignoreQuotes. For each
// delimiter found outside quotes, take(fieldStart, delimiterStart, n) is
// called, n being the virtual line's length, until it returns false.
template <typename Take>
void ScanFields(const QString& line, const QString& delimiter, bool ignoreQuotes, Take take)
{
    const qsizetype size = line.size();
    const qsizetype dn = delimiter.size();
    const qsizetype n = line.endsWith(delimiter) ? size : size + dn;
    const QChar* text = line.constData();
    const QChar* delim = delimiter.constData();
    const char16_t first = delim[0].unicode();
    auto at = [&](qsizetype p) { return p < size ? text[p].unicode() : delim[p - size].unicode(); };
    // Whether the delimiter starts at p, whose character is the delimiter's first.
    auto restOfDelimiterAt = [&](qsizetype p) {
        if (p + dn > n)
            return false;
        for (qsizetype i = 1; i < dn; ++i)
            if (at(p + i) != delim[i].unicode())
                return false;
        return true;
    };
    bool quoted = false;
    qsizetype fieldStart = 0;  // 0-based
    for (qsizetype p = 0; p < n; ++p) {
        const char16_t c = at(p);
        if (c == u'"' && !ignoreQuotes)
            quoted = !quoted;
        if (quoted || c != first || !restOfDelimiterAt(p))
            continue;
        if (!take(fieldStart, p, n))
            return;
        fieldStart = p + dn;
    }
}

// The text from fieldStart to fieldEnd (both within the line), without one
// enclosing double quote at each end unless ignoreQuotes.
QString FieldText(const QString& line, qsizetype fieldStart, qsizetype fieldEnd, bool ignoreQuotes)
{
    QString field = fieldEnd > fieldStart ? line.mid(fieldStart, fieldEnd - fieldStart) : QString();
    if (!ignoreQuotes) {
        if (field.startsWith(u'"'))
            field.remove(0, 1);
        if (field.endsWith(u'"'))
            field.chop(1);
    }
    return field;
}

}  // namespace

QString GetField(const QString& line, int index, const QString& delimiter, bool ignoreQuotes, bool toEnd)
{
    if (index <= 0 || delimiter.isEmpty())
        return {};
    QString result;
    int count = 0;
    ScanFields(line, delimiter, ignoreQuotes, [&](qsizetype fieldStart, qsizetype delimiterStart, qsizetype n) {
        if (++count != index)
            return true;
        // Without toEnd the field ends before this delimiter; with it, at the
        // end of the line less its final delimiter.
        result = FieldText(line, fieldStart, toEnd ? n - delimiter.size() : delimiterStart, ignoreQuotes);
        return false;
    });
    return result;
}

QStringList GetFields(const QString& line, const QString& delimiter, bool ignoreQuotes)
{
    QStringList fields;
    if (delimiter.isEmpty())
        return fields;
    ScanFields(line, delimiter, ignoreQuotes, [&](qsizetype fieldStart, qsizetype delimiterStart, qsizetype) {
        fields.append(FieldText(line, fieldStart, delimiterStart, ignoreQuotes));
        return true;
    });
    return fields;
}

QStringList GetFieldsPerDelimiter(const QString& line, const QString& delimiter, bool ignoreQuotes)
{
    QStringList fields = GetFields(line, delimiter, ignoreQuotes);
    const int count = CountOccurrences(delimiter, line) + 1;
    while (fields.size() < count)
        fields.append(QString());
    return fields;
}

QString MonthNameToNumber(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    for (const auto& row : kMonthNames) {
        for (int m = 0; m < 12; ++m) {
            const QStringView name(row[m]);
            if (QStringView(lower).left(name.size()) == name && lower.size() >= name.size())
                return QStringLiteral("%1").arg(m + 1, 2, 10, QChar('0'));
        }
    }
    return {};
}

double LenientStrToFloat(const QString& text, const QString& decimalSeparator)
{
    QChar separator = decimalSeparator.isEmpty() ? formatSettings().decimalSeparator : decimalSeparator[0];
    if (text.contains(u'.'))
        separator = u'.';
    QString kept;
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == separator)
            kept += c;
    if (kept.count(separator) > 1 || kept.count(separator) == kept.size())
        return 0;
    kept.replace(separator, u'.');
    bool ok = false;
    const double value = kept.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString HtmlReferencesToText(const QString& text) { return htmlReferencesToText(text); }

QString DecodeURLValue(const QString& text)
{
    const QString plain = htmlReferencesToText(text);
    // Protect what the decoder would change: "+" (a blank to it), "&", and a
    // "%" that starts no escape.
    QString protectedText;
    protectedText.reserve(plain.size() + 8);
    const qsizetype n = plain.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = plain[i];
        if (c == u'%') {
            const bool twoHex = i + 2 < n && isHexDigit(plain[i + 1]) && isHexDigit(plain[i + 2]);
            const bool oneHexAtEnd = i + 2 == n && isHexDigit(plain[i + 1]);
            protectedText += (twoHex || oneHexAtEnd) ? QStringLiteral("%") : QStringLiteral("%25");
        } else if (c == u'+') {
            protectedText += QStringLiteral("%2B");
        } else if (c == u'&') {
            protectedText += QStringLiteral("%26");
        } else {
            protectedText += c;
        }
    }
    return urlDecode(protectedText);
}
