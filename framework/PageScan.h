// The command and placeholder passes over an explorer page, read once from
// front to back: each search starts where the last one ended, so a pass costs
// what the page's length and its commands cost, not the page's length once
// more for every command.
#pragma once

#include "framework/ForwardSearch.h"

#include <QLatin1String>
#include <QString>

#include <functional>

// Every command of the page that begins with marker (found without regard to
// case) and ends at the second "##" counted from its beginning, replaced by
// what replace makes of its text: the marker up to that "##", without it. A
// command without its closing "##" stays, with everything after it.
QString ReplacePageCommands(const QString& page, const QString& marker,
                            const std::function<QString(const QString& command)>& replace);

// Every rich-text placeholder of the page ("*rtf:" found on the lower-cased
// page, up to the next "*") replaced by what replace makes of its text: the
// text between its two "*". A placeholder without its closing "*" gives
// replace an empty text, and takes the rest of the page with it.
QString ReplaceRichTextPlaceholders(const QString& page,
                                    const std::function<QString(const QString& placeholder)>& replace);

// A to Z lowered only, as tag names are written: the copy keeps the text's positions.
QString AsciiLower(const QString& text);

// The links of a page ("<a href=\"", found without regard to ASCII case) visited
// once from front to back, for a pass that keeps, drops or unwraps each of them.
// The page is copied as the pass decides: from the position reached so far,
// Keep copies the text up to a position and Drop leaves it out. The text
// between one link and the next is kept.
class TPageLinkScan {
public:
    static constexpr QLatin1String LinkStart{"<a href=\""};
    static constexpr QLatin1String TagEnd{"\">"};
    static constexpr QLatin1String LinkEnd{"</a>"};

    // The scan keeps a reference to the page, which must outlive it: a
    // temporary page is refused. So is a copy, whose searches would look in
    // the original's lowered page.
    explicit TPageLinkScan(const QString& page);
    explicit TPageLinkScan(const QString&&) = delete;
    TPageLinkScan(const TPageLinkScan&) = delete;
    TPageLinkScan& operator=(const TPageLinkScan&) = delete;

    // Moves to the next link at or after the position reached, keeping the
    // text before it; false when there is none, the rest of the page kept.
    bool NextLink();
    // Where the current link begins: the position reached.
    qsizetype Position() const { return position_; }
    // The first "\">" at or after the link's beginning, or -1.
    qsizetype FindTagEnd() { return tagEnds_.From(position_); }
    // The first "</a>" (any case) at or after from, or -1.
    qsizetype FindLinkEnd(qsizetype from) { return linkEnds_.From(from); }
    void Keep(qsizetype end);
    void Drop(qsizetype end) { position_ = end; }

    const QString& Page() const { return page_; }
    // The page lowered by AsciiLower.
    const QString& Lower() const { return lower_; }
    const QString& Result() const { return result_; }

private:
    const QString& page_;
    const QString lower_;
    TForwardSearch tagEnds_;
    TForwardSearch linkEnds_;
    QString result_;
    qsizetype position_ = 0;
};
