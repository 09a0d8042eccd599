/*
 * Rewrites an explorer page in forward passes that append the text between matches to a result and
 * start each search where the last one ended. Searches run on lowered copies of the same length,
 * so a position found in a copy also indexes the original page.
 */
#include "framework/PageScan.h"

#include "foundation/LumCommonBase.h"

#include <QStringView>

QString ReplacePageCommands(const QString& page, const QString& marker,
                            const std::function<QString(const QString& command)>& replace)
{
    QString result;
    qsizetype rest = 0;
    while (rest < page.size()) {
        const qsizetype start = page.indexOf(marker, rest, Qt::CaseInsensitive);
        if (start < 0) {
            result += QStringView(page).mid(rest);
            break;
        }
        result += QStringView(page).mid(rest, start - rest);
        // The close is sought from two past the start, so a marker beginning with "##" does not
        // close itself: for the page "a##X:1##b" and the marker "##x:", start 1 and close 6 give
        // replace "##X:1" and the result "a", its text, then "b".
        const qsizetype close = page.indexOf(QLatin1String("##"), start + 2);
        if (close < 0) {
            result += QStringView(page).mid(start);
            break;
        }
        result += replace(page.mid(start, close - start));
        rest = close + 2;
    }
    return result;
}

QString ReplaceRichTextPlaceholders(const QString& page,
                                    const std::function<QString(const QString& placeholder)>& replace)
{
    // Lower-cased one code unit at a time, the copy keeps the page's positions.
    const QString lower = LowerKeepingLength(page);
    QString result;
    qsizetype rest = 0;
    while (rest < page.size()) {
        const qsizetype at = lower.indexOf(QLatin1String("*rtf:"), rest);
        if (at < 0) {
            result += QStringView(page).mid(rest);
            break;
        }
        result += QStringView(page).mid(rest, at - rest);
        // The closing star is sought in the page itself; with none, the placeholder is empty and
        // rest jumps to the page's end, so the remaining text is not copied.
        const qsizetype close = page.indexOf(u'*', at + 1);
        const QString placeholder = close < 0 ? QString() : page.mid(at + 1, close - at - 1);
        rest = close < 0 ? page.size() : close + 1;
        result += replace(placeholder);
    }
    return result;
}

QString AsciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

TPageLinkScan::TPageLinkScan(const QString& page)
    : page_(page), lower_(AsciiLower(page)), tagEnds_(lower_, TagEnd), linkEnds_(lower_, LinkEnd)
{
    result_.reserve(page.size());
}

bool TPageLinkScan::NextLink()
{
    const qsizetype start = position_ < page_.size() ? lower_.indexOf(LinkStart, position_) : -1;
    Keep(start < 0 ? page_.size() : start);
    return start >= 0;
}

void TPageLinkScan::Keep(qsizetype end)
{
    result_ += QStringView(page_).mid(position_, end - position_);
    position_ = end;
}
