#include "importer/LibraryThingExport.h"

#include "foundation/LumCommonBase.h"
#include "importer/TextExport.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

const QString kLineBreakMark = QStringLiteral("<br>");
const QString kApostropheReference = QStringLiteral("&#039;");
const QString kDoubledQuote = QStringLiteral("\"\"");
constexpr int kIsbnColumn = 7;

QString WithApostrophes(QString text)
{
    return text.replace(kApostropheReference, QStringLiteral("'"));
}

QString WithLineBreaks(QString text)
{
    return text.replace(kLineBreakMark, QStringLiteral("\r\n"));
}

// Whether the text is the service's JSON export: an object (its first line
// begins with "{") whose books name their "books_id". The service writes it
// on one line or pretty-printed, so the key may stand on any line; every line
// is looked at, which costs little, as this runs only for a refused file.
bool IsJsonExport(const QStringList& lines)
{
    if (!lines[0].trimmed().startsWith(u'{'))
        return false;
    const QString key = QStringLiteral("\"books_id\"");
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(key); });
}

// Whether the file is one of the service's later exports, which this import
// does not read: CSV or tab-separated text whose first columns are "Book ID"
// and "Title", or JSON.
bool IsLaterLayout(const QStringList& lines)
{
    if (IsJsonExport(lines))
        return true;
    const QString& header = lines[0];
    for (const QString& delimiter : {QStringLiteral(","), QStringLiteral("\t")}) {
        const QStringList columns = GetFields(header, delimiter);
        if (columns.size() >= 2 && ColumnName(columns[0]).compare(QStringLiteral("Book ID"), Qt::CaseInsensitive) == 0
            && ColumnName(columns[1]).compare(QStringLiteral("Title"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

QStringList ReadLibraryThingExport(const QString& path)
{
    const QString kind = QStringLiteral("LibraryThing");
    const QStringList lines = ReadTextExport(path, kind);
    if (HoldsText(lines) && IsbnColumn(lines[0], QStringLiteral(",")) != kIsbnColumn) {
        if (IsLaterLayout(lines))
            throw EUnreadLayout(QStringLiteral("The file \"%1\" is not a LibraryThing export in the layout this import "
                                               "reads (the older CSV export, whose 7th column is the ISBN).")
                                    .arg(path));
        throw ENotAnExport(path, kind);
    }
    return JoinContinuationLines(lines);
}

QStringList JoinContinuationLines(const QStringList& lines)
{
    // Each line from the third on either starts a record or continues the
    // record before it; joining front to back makes every record once, where
    // joining from the back would copy a long record once per line it has.
    if (lines.size() < 3)
        return lines;
    QStringList records;
    records.reserve(lines.size());
    records.append(lines[0]);
    records.append(lines[1]);
    bool open = lines[1].count(u'"') % 2 != 0;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (open)
            records.last().append(kLineBreakMark).append(line);
        else
            records.append(line);
        open ^= line.count(u'"') % 2 != 0;
    }
    return records;
}

bool IsBlankRecord(const QString& record)
{
    QString rest = record;
    return rest.remove(kLineBreakMark).isEmpty();
}

TLibraryThingLine::TLibraryThingLine(const QString& line)
    : FFields(GetFields(line, QStringLiteral(",")))
{
    // The service writes a double quote inside a field doubled, in a quoted
    // field (it quotes every field that holds one), so a doubled quote that
    // is left once GetFields has removed the enclosing ones is one quote.
    for (QString& field : FFields)
        field.replace(kDoubledQuote, QStringLiteral("\""));
}

QString TLibraryThingLine::Field(int number) const
{
    return number >= 1 && number <= FFields.size() ? FFields[number - 1] : QString();
}

QString LibraryThingIsbn(const QString& field)
{
    QString isbn = field;
    if (isbn.startsWith(u'['))
        isbn.remove(0, 1);
    if (isbn.endsWith(u']'))
        isbn.chop(1);
    return LeftText(isbn, 15);
}

TLibraryThingTitle LibraryThingTitle(const QString& field)
{
    const QString text = WithApostrophes(field);
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {text, QString()};
    return {Trim(text.left(colon)), Trim(text.mid(colon + 1))};
}

QString LibraryThingNotes(const QString& comments, const QString& moreComments)
{
    QString notes = comments;
    if (comments.isEmpty())
        notes = moreComments;
    else if (!moreComments.isEmpty())
        notes += QStringLiteral("\r\n\r\n") + moreComments;
    return WithLineBreaks(notes);
}

QString LibraryThingReview(const QString& field)
{
    return WithLineBreaks(field);
}

std::optional<QString> LibraryThingRegistered(const QString& field)
{
    const QString date = field.mid(0, 4) + field.mid(5, 2) + field.mid(8, 2);
    if (!IsAllDigits(date))
        return std::nullopt;
    return date;
}

TLibraryThingAuthors LibraryThingAuthors(const QString& field)
{
    TLibraryThingAuthors authors;
    // GetField's reading of every part at once; a part it does not find is
    // empty, and an empty part adds nothing. The field's double quotes are
    // the names' own (TLibraryThingLine read the quoting), so they neither
    // join parts nor are taken off a part's ends.
    for (const QString& part : GetFields(WithApostrophes(field), QStringLiteral(";"), true)) {
        authors.AuthorSort += part;
        const qsizetype comma = part.indexOf(u',');
        const QString name = comma < 0 ? part : Trim(part.mid(comma + 1)) + u' ' + Trim(part.left(comma));
        if (!name.isEmpty())
            authors.Persons.append({name, part});
    }
    return authors;
}

QStringList LibraryThingKeywords(const QString& field)
{
    // The double quotes are the subjects' own, as in the authors' field.
    QStringList keywords = GetFields(field, kLineBreakMark, true);
    keywords.removeAll(QString());
    return keywords;
}
