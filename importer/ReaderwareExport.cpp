#include "importer/ReaderwareExport.h"

#include "foundation/LumCommonBase.h"
#include "importer/TextExport.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int kIsbnColumn = 3;

// "Smith, John" -> "John Smith": the trimmed text after the first separator,
// a blank, the trimmed text before it.
QString SwapAtFirst(const QString& text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    return Trim(text.mid(at + 1)) + u' ' + Trim(text.left(at));
}

}  // namespace

TReaderwareExport ReadReaderwareExport(const QString& path)
{
    const QString kind = QStringLiteral("Readerware");
    TReaderwareExport source;
    source.Lines = ReadTextExport(path, kind);
    source.Delimiter = ReaderwareDelimiter(source.Lines);
    // A header need not name the ISBN; one that names it elsewhere is another program's.
    if (!source.Lines.isEmpty()) {
        const int isbn = IsbnColumn(source.Lines[0], source.Delimiter);
        if (isbn != 0 && isbn != kIsbnColumn)
            throw ENotAnExport(path, kind);
    }
    return source;
}

QString ReaderwareDelimiter(const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.contains(u'\t'))
            return QStringLiteral("\t");
    return QStringLiteral(",");
}

TReaderwareLine::TReaderwareLine(const QString& line, const QString& delimiter)
    : FFields(GetFields(line, delimiter))
{
}

QString TReaderwareLine::Field(int number) const
{
    return number >= 1 && number <= FFields.size() ? FFields[number - 1] : QString();
}

std::optional<QString> ReaderwarePublishDate(const QString& field, const QString& delimiter)
{
    const QString year = RightText(field, 4);
    const QString month = MonthNameToNumber(field.section(u' ', 0, 0));
    QString day = TextBetween(field, QStringLiteral(" "), delimiter, true);
    if (day.size() == 1)
        day.prepend(u'0');
    const QString date = year + month + day;
    if (!IsAllDigits(date))
        return std::nullopt;
    return LeftText(date, 8);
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
    QString kept;
    for (QChar c : field)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept += c;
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

TReaderwareAuthors ReaderwareAuthors(const QString& field, const QString& delimiter)
{
    TReaderwareAuthors authors;
    if (delimiter != QStringLiteral("\t")) {
        QString name = field;
        if (field.contains(u';'))
            name = SwapAtFirst(field, u';');
        else if (field.contains(u','))
            name = SwapAtFirst(field, u',');
        authors.Persons.append({name, QString()});
        authors.AuthorSort = field;
        return authors;
    }
    for (const QString& part : field.split(u';')) {
        authors.AuthorSort += part;
        authors.Persons.append({part.contains(u',') ? SwapAtFirst(part, u',') : part, part});
    }
    return authors;
}

QStringList ReaderwareKeywords(const QString& field, const QString& delimiter)
{
    return field.split(delimiter);
}
