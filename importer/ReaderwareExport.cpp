#include "importer/ReaderwareExport.h"

#include "foundation/LumCommonBase.h"
#include "importer/TextExport.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <QDate>

#include <algorithm>

namespace {

constexpr int kIsbnColumn = 3;

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where a value's decimal comma stands: a comma that is the last "," or "."
// and is followed by one or two digits and no digit after them ("8,90 €",
// "1.234,50"). -1 when there is none ("1,234.50", "¥1,200", "12,-").
qsizetype DecimalComma(const QString& value)
{
    const qsizetype comma = value.lastIndexOf(u',');
    if (comma < 0 || value.indexOf(u'.', comma) >= 0)
        return -1;
    qsizetype i = comma + 1;
    while (i < value.size() && IsDigit(value[i]))
        ++i;
    const qsizetype decimals = i - comma - 1;
    if (decimals < 1 || decimals > 2)
        return -1;
    for (; i < value.size(); ++i)
        if (IsDigit(value[i]))
            return -1;
    return comma;
}

// A run of letters or of the digits 0 to 9 within a date; every other
// character only separates them.
struct TDateWord {
    QString Text;
    bool Digits;
};

QList<TDateWord> DateWords(const QString& date)
{
    QList<TDateWord> words;
    for (qsizetype i = 0; i < date.size();) {
        const bool digits = IsDigit(date[i]);
        qsizetype end = i;
        while (end < date.size() && (digits ? IsDigit(date[end]) : date[end].isLetter()))
            ++end;
        if (end == i) {
            ++i;
            continue;
        }
        words.append({date.mid(i, end - i), digits});
        i = end;
    }
    return words;
}

// A day of the month, "1" to "31" with at most two digits, as two digits;
// '' for any other word.
QString DayOfMonth(const TDateWord& word)
{
    if (!word.Digits || word.Text.size() > 2)
        return {};
    const int day = word.Text.toInt();
    return day >= 1 && day <= 31 ? QStringLiteral("%1").arg(day, 2, 10, QChar('0')) : QString();
}

// Whether a header names its columns as the program itself does: each one
// word of capitals and digits ("ISBN", "BOOKFORMAT", "PUBDATE").
bool HasReaderwareNames(const QString& header, const QString& delimiter)
{
    for (const QString& field : GetFields(header, delimiter)) {
        const QString name = ColumnName(field);
        if (name.isEmpty())
            return false;
        for (QChar c : name)
            if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
                return false;
    }
    return true;
}

}  // namespace

TReaderwareExport ReadReaderwareExport(const QString& path)
{
    const QString kind = QStringLiteral("Readerware");
    TReaderwareExport source;
    source.Lines = ReadTextExport(path, kind);
    // Blank lines before the header hold nothing; the header is the first
    // line that is not blank, and says which delimiter the file uses.
    const auto header = std::find_if(source.Lines.cbegin(), source.Lines.cend(),
                                     [](const QString& line) { return !Trim(line).isEmpty(); });
    source.Lines.erase(source.Lines.cbegin(), header);
    if (source.Lines.isEmpty())
        return source;
    source.Delimiter = ReaderwareDelimiter(source.Lines[0]);
    // Whatever the header names its columns, it has at least as many as there
    // are up to the ISBN. A line that does not (the first line of a tagged
    // text, an XML declaration) is another kind of file.
    if (GetFields(source.Lines[0], source.Delimiter).size() < kIsbnColumn)
        throw ENotAnExport(path, kind);
    // A header need not name the ISBN. One that names it elsewhere is the
    // program's own with columns the user chose, when it names its columns
    // as the program does, and another program's otherwise.
    const int isbn = IsbnColumn(source.Lines[0], source.Delimiter);
    if (isbn == 0 || isbn == kIsbnColumn)
        return source;
    if (HasReaderwareNames(source.Lines[0], source.Delimiter))
        throw EUnreadLayout(QStringLiteral("The file \"%1\" is a Readerware export in another column layout: "
                                           "its ISBN is column %2; this import reads Readerware exports "
                                           "whose column %3 is the ISBN.")
                                .arg(path)
                                .arg(isbn)
                                .arg(kIsbnColumn));
    throw ENotAnExport(path, kind);
}

QString ReaderwareDelimiter(const QString& header)
{
    return header.contains(u'\t') ? QStringLiteral("\t") : QStringLiteral(",");
}

TReaderwareLine::TReaderwareLine(const QString& line, const QString& delimiter)
    : FFields(GetFields(line, delimiter))
{
    // The program writes a double quote inside a value as "&doublequote;",
    // which every rule reads as the quote it stands for.
    for (QString& field : FFields)
        field.replace(QStringLiteral("&doublequote;"), QStringLiteral("\""));
}

QString TReaderwareLine::Field(int number) const
{
    return number >= 1 && number <= FFields.size() ? FFields[number - 1] : QString();
}

std::optional<QString> ReaderwarePublishDate(const QString& field)
{
    const QList<TDateWord> words = DateWords(field);
    QString year;
    for (const TDateWord& word : words)
        if (word.Digits && word.Text.size() == 4)
            year = word.Text;
    if (year.isEmpty())
        return std::nullopt;
    // Numbers alone keep only the year: whether "05/06" is May or June is not
    // written down. A month name says which number beside it is the day.
    for (qsizetype m = 0; m < words.size(); ++m) {
        const QString month = words[m].Digits ? QString() : MonthNameToNumber(words[m].Text);
        if (month.isEmpty())
            continue;
        QString day;
        if (m + 1 < words.size())
            day = DayOfMonth(words[m + 1]);
        if (day.isEmpty() && m > 0)
            day = DayOfMonth(words[m - 1]);
        // "31 February 1999" names no day that exists: its year and month do.
        if (!day.isEmpty() && !QDate(year.toInt(), month.toInt(), day.toInt()).isValid())
            day.clear();
        return year + month + day;
    }
    return year;
}

std::optional<QString> ReaderwareRegistered(const QString& field)
{
    const QString date = field.mid(0, 4) + field.mid(5, 2) + field.mid(8, 2);
    if (!IsAllDigits(date))
        return std::nullopt;
    return LeftText(date, 8);
}

double ReaderwareValue(const QString& field)
{
    const qsizetype decimalComma = DecimalComma(field);
    QString kept;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (IsDigit(c))
            kept += c;
        else if (decimalComma >= 0 ? i == decimalComma : c == u'.')
            kept += u'.';
    }
    double value = 0;
    if (textToFloat(kept, value, formatSettings().decimalSeparator) || textToFloat(kept, value, u'.'))
        return value;
    return 0;
}

QString ReaderwareNotes(const QString& field)
{
    QString notes = field;
    return notes.replace(QStringLiteral("&newline;"), QStringLiteral("\r\n"));
}

QStringList ReaderwareKeywords(const QString& field, const QString& delimiter)
{
    return field.split(delimiter);
}
