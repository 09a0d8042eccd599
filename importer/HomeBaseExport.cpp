#include "importer/HomeBaseExport.h"

#include "foundation/LumCommonBase.h"
#include "importer/TextExport.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <vector>

QStringList ReadHomeBaseExport(const QString& path, bool (*knowsTag)(const QString& tag))
{
    const QString kind = QStringLiteral("HomeBase");
    QStringList lines = ReadTextExport(path, kind);
    // The fifth character separates tag and value and is never looked at.
    const auto isTagLine = [knowsTag](const QString& line) {
        return HasTagLineShape(line) || knowsTag(HomeBaseTag(line));
    };
    if (HoldsText(lines) && std::none_of(lines.cbegin(), lines.cend(), isTagLine))
        throw ENotAnExport(path, kind);
    return lines;
}

bool HasTagLineShape(const QString& line)
{
    constexpr qsizetype tagLength = 4;
    if (line.size() < tagLength)
        return false;
    for (qsizetype i = 0; i < tagLength; ++i) {
        const char16_t c = line[i].unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return line.size() == tagLength || line[tagLength] == u' ' || line[tagLength] == u'\t';
}

QString HomeBaseTag(const QString& line)
{
    return LeftText(line, 4);
}

QString HomeBaseValue(const QString& line)
{
    return TextFrom(line, 6);
}

double HomeBasePrice(const QString& value)
{
    double price = 0;
    return textToFloat(value, price, u'.') ? price : 0;
}

namespace {

// Which characters lie inside a bracketed note, "[...]" or "(...)", nested
// ones included. A bracket that is never closed, or closed by the other kind,
// opens or closes nothing.
std::vector<bool> NoteCharacters(const QString& value)
{
    // How many notes begin (+1) and end (-1 after their last character) at
    // each position; a running sum over it says which characters are inside.
    std::vector<int> edges(value.size() + 1, 0);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'[' || c == u'(') {
            open.push_back(i);
        } else if (!open.empty() && ((c == u']' && value[open.back()] == u'[')
                                     || (c == u')' && value[open.back()] == u'('))) {
            ++edges[open.back()];
            --edges[i + 1];
            open.pop_back();
        }
    }
    std::vector<bool> inNote(value.size(), false);
    int depth = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        depth += edges[i];
        inNote[i] = depth > 0;
    }
    return inNote;
}

// The value cut at every occurrence of the separator outside a note, left to
// right; none gives the value alone. A separator holds no bracket, so it lies
// wholly inside a note or wholly outside.
QStringList SplitOutsideNotes(const QString& value, const QString& separator, const std::vector<bool>& inNote)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype at = value.indexOf(separator); at >= 0; at = value.indexOf(separator, at)) {
        if (inNote[at]) {
            ++at;
            continue;
        }
        parts.append(value.mid(start, at - start));
        at += separator.size();
        start = at;
    }
    parts.append(value.mid(start));
    return parts;
}

}  // namespace

QStringList HomeBaseAuthors(const QString& value)
{
    const std::vector<bool> inNote = NoteCharacters(value);
    QStringList names;
    // HomeBase itself writes "; " between authors; " & " inside a name such as
    // "Cobb, Irwin S. & Others" is the user's text, so ";" comes first.
    for (const QString& separator : {QStringLiteral("  "), QStringLiteral(";"), QStringLiteral(" & ")}) {
        names = SplitOutsideNotes(value, separator, inNote);
        if (names.size() > 1)
            break;
    }
    for (QString& name : names)
        name = Trim(name);
    return names;
}

QStringList HomeBaseKeywords(const QString& value)
{
    return value.split(u',');
}
