/*
 * Trims as the runtime does: every UTF-16 unit at or below U+0020 is cut from the chosen end, and
 * Trim applies TrimLeft and then TrimRight.
 */
#include "platform/rtl/SysUtils.h"

namespace {
bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}
}

QString Trim(const QString& text)
{
    return TrimRight(TrimLeft(text));
}

QString TrimLeft(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && isTrimmed(text[start]))
        ++start;
    return text.mid(start);
}

QString TrimRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isTrimmed(text[end - 1]))
        --end;
    return text.left(end);
}
