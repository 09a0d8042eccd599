#include "importer/ReaderwareExport.h"

#include "foundation/LumCommonBase.h"
#include "importer/TextExport.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int kIsbnColumn = 3;

// "Smith, John" -> "John Smith": the trimmed text after the first comma, a
// blank, the trimmed text before it; a name without a comma as it stands.
QString TurnedName(const QString& name)
{
    const qsizetype at = name.indexOf(u',');
    if (at < 0)
        return name;
    return Trim(name.mid(at + 1)) + u' ' + Trim(name.left(at));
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
    source.Delimiter = ReaderwareDelimiter(source.Lines);
    // A header need not name the ISBN. One that names it elsewhere is the
    // program's own with columns the user chose, when it names its columns
    // as the program does, and another program's otherwise.
    if (!source.Lines.isEmpty()) {
        const QString& header = source.Lines[0];
        const int isbn = IsbnColumn(header, source.Delimiter);
        if (isbn != 0 && isbn != kIsbnColumn) {
            if (HasReaderwareNames(header, source.Delimiter))
                throw EUnreadLayout(QStringLiteral("The file \"%1\" is a Readerware export in another column layout: "
                                                   "its ISBN is column %2; this import reads Readerware exports "
                                                   "whose column %3 is the ISBN.")
                                        .arg(path)
                                        .arg(isbn)
                                        .arg(kIsbnColumn));
            throw ENotAnExport(path, kind);
        }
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
    // The program writes a double quote inside a value as "&doublequote;",
    // which every rule reads as the quote it stands for.
    for (QString& field : FFields)
        field.replace(QStringLiteral("&doublequote;"), QStringLiteral("\""));
}

QString TReaderwareLine::Field(int number) const
{
    return number >= 1 && number <= FFields.size() ? FFields[number - 1] : QString();
}

std::optional<QString> ReaderwarePublishDate(const QString& field, const QString& delimiter)
{
    const QString year = RightText(field, 4);
    const QString month = MonthNameToNumber(field.section(u' ', 0, 0));
    // A one-digit day is padded with a blank: "December  1, 1998".
    QString day = Trim(TextBetween(field, QStringLiteral(" "), delimiter, true));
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
        authors.AuthorSort = field;
        if (!field.contains(u';')) {
            authors.Persons.append({TurnedName(field), QString()});
            return authors;
        }
        for (const QString& part : field.split(u';'))
            authors.Persons.append({TurnedName(Trim(part)), QString()});
        return authors;
    }
    for (const QString& part : field.split(u';')) {
        authors.AuthorSort += part;
        authors.Persons.append({TurnedName(part), part});
    }
    return authors;
}

QStringList ReaderwareKeywords(const QString& field, const QString& delimiter)
{
    return field.split(delimiter);
}
