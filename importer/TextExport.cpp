/*
 * Reads a text export whole and supplies the checks and parsing helpers the importers share:
 * refusing a file with a NUL, testing for any text, finding the ISBN column of a header, taking a
 * year from a date, and splitting a value outside bracketed notes. NoteCharacters builds the
 * per-character mask that SplitOutsideNotes takes as inNote, so a caller computes it once per
 * value and reuses it for every separator.
 */
#include "importer/TextExport.h"

#include "foundation/LumCommonBase.h"
#include "platform/rtl/TextFile.h"

ENotAnExport::ENotAnExport(const QString& path, const QString& kind)
    : std::runtime_error(QStringLiteral("The file \"%1\" is not a %2 export.").arg(path, kind).toStdString())
{
}

EUnreadLayout::EUnreadLayout(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QStringList ReadTextExport(const QString& path, const QString& kind)
{
    QStringList lines = readTextFileLines(path);
    // A single NUL on any line refuses the whole file before any line is parsed.
    for (const QString& line : lines)
        if (line.contains(QChar(0)))
            throw ENotAnExport(path, kind);
    return lines;
}

bool HoldsText(const QStringList& lines)
{
    for (const QString& line : lines)
        if (!line.isEmpty())
            return true;
    return false;
}

QString ColumnName(const QString& field)
{
    // Blanks as Trim takes them: every character up to the space.
    const auto enclosing = [](QChar c) { return c == u'"' || c == u'\'' || c.unicode() <= u' '; };
    // Trimming works from both ends, so a field made only of quotes and blanks gives an empty
    // name.
    qsizetype start = 0;
    qsizetype end = field.size();
    while (start < end && enclosing(field[start]))
        ++start;
    while (end > start && enclosing(field[end - 1]))
        --end;
    return field.mid(start, end - start);
}

int IsbnColumn(const QString& header, const QString& delimiter)
{
    const QStringList columns = GetFields(header, delimiter);
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (ColumnName(columns[i]).startsWith(QStringLiteral("ISBN"), Qt::CaseInsensitive))
            return int(i + 1);
    return 0;
}

std::optional<QString> PublicationYear(const QString& date)
{
    // "1890-05-01" gives "1890", while "ca. 1890" fails the digit test.
    const QString year = LeftText(date, 4);
    if (!IsAllDigits(year))
        return std::nullopt;
    return year;
}

std::vector<bool> NoteCharacters(const QString& value)
{
    // How many notes begin (+1) and end (-1 after their last character) at
    // each position; a running sum over it says which characters are inside.
    std::vector<int> edges(value.size() + 1, 0);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Every opening bracket is pushed, but a closing one matches only the innermost open
        // bracket of its own kind; in "(a]" the "]" closes nothing and the "(" stays open.
        if (c == u'[' || c == u'(') {
            open.push_back(i);
        } else if (!open.empty() && ((c == u']' && value[open.back()] == u'[')
                                     || (c == u')' && value[open.back()] == u'('))) {
            ++edges[open.back()];
            // edges has one slot more than value, so i + 1 always lies within it.
            --edges[i + 1];
            open.pop_back();
        }
    }
    std::vector<bool> inNote(value.size(), false);
    int depth = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // For "a(b)c", edges[1] is +1 and edges[4] is -1, so positions 1 to 3 read as inside.
        depth += edges[i];
        inNote[i] = depth > 0;
    }
    return inNote;
}

// A separator holds no bracket, so it lies wholly inside a note or wholly
// outside.
QStringList SplitOutsideNotes(const QString& value, const QString& separator, const std::vector<bool>& inNote)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype at = value.indexOf(separator); at >= 0; at = value.indexOf(separator, at)) {
        if (inNote[at]) {
            // A match that starts inside a note is passed over by one character, so the search
            // goes on within the note.
            ++at;
            continue;
        }
        parts.append(value.mid(start, at - start));
        at += separator.size();
        start = at;
    }
    // The remainder is always appended, so a trailing separator yields an empty last part.
    parts.append(value.mid(start));
    return parts;
}
