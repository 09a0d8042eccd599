#include "foundation/AutoReference.h"

#include <algorithm>

// A sorted string list compares without regard to case, in the user's locale.
static bool lessText(const QString& a, const QString& b)
{
    return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
}

void TAutoReference::Add(const QString& text)
{
    const auto at = std::lower_bound(List.begin(), List.end(), text, lessText);
    if (at != List.end() && !lessText(text, *at))
        return;
    List.insert(at, text);
}

bool TAutoReference::Contains(const QString& text) const
{
    const auto at = std::lower_bound(List.begin(), List.end(), text, lessText);
    return at != List.end() && !lessText(text, *at);
}
