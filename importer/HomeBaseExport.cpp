/*
 * Reads a HomeBase export into lines and rejects a file that holds text but no tag line, then
 * turns single values into prices, author names and keywords; the functions keep no state and can
 * be called in any order.
 */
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
    // The check runs only when HoldsText is true for the lines, so lines without text come back
    // unchecked.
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
    // For "BOOK|R-1" the fifth character is '|', so the shape test fails and only knowsTag can
    // accept that line.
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

QStringList HomeBaseAuthors(const QString& value)
{
    const std::vector<bool> inNote = NoteCharacters(value);
    QStringList names;
    // HomeBase itself writes "; " between authors; " & " inside a name such as
    // "Cobb, Irwin S. & Others" is the user's text, so ";" comes first.
    for (const QString& separator : {QStringLiteral("  "), QStringLiteral(";"), QStringLiteral(" & ")}) {
        // The first separator giving more than one name wins; if none does, names stays the
        // one-part split by " & ".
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
