/*
 * Hands out format numbers from a process-wide hash keyed by the case-folded name.
 */
#include "platform/ui/Clipboard.h"

#include <QHash>

unsigned RegisterClipboardFormat(const QString& name)
{
    if (name.isEmpty())
        return 0;
    static QHash<QString, unsigned> formats;
    const QString key = name.toCaseFolded();
    const auto found = formats.constFind(key);
    if (found != formats.constEnd())
        return *found;
    // Numbers follow the insertion count: the first new name gets 0xC000 and the second 0xC001.
    const unsigned format = 0xC000 + static_cast<unsigned>(formats.size());
    formats.insert(key, format);
    return format;
}
