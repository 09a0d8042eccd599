// One text sought in a page again and again from positions that grow, as the
// passes over an explorer page read it from front to back. An occurrence found
// stays the answer until the position passes it, and a search that found
// nothing is not made again, so each part of the page is searched once however
// many links ask: the passes stay linear in the page's size.
#pragma once

#include <QLatin1String>
#include <QString>

class TForwardSearch {
public:
    // The search keeps a reference to the page, which must outlive it: a
    // temporary page is refused.
    TForwardSearch(const QString& page, QLatin1String sought) : page_(page), sought_(sought) {}
    TForwardSearch(const QString&&, QLatin1String) = delete;

    // The first occurrence at or after position; -1 when there is none.
    qsizetype From(qsizetype position)
    {
        const bool known = searched_ && position >= searchedFrom_ && (found_ < 0 || found_ >= position);
        if (!known) {
            found_ = page_.indexOf(sought_, position);
            searchedFrom_ = position;
            searched_ = true;
        }
        return found_;
    }

private:
    const QString& page_;
    QLatin1String sought_;
    bool searched_ = false;
    qsizetype searchedFrom_ = 0;
    qsizetype found_ = -1;
};
