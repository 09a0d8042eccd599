// Named clipboard formats (the Windows RegisterClipboardFormat call): each
// name gets a number of its own for the life of the process, from 0xC000 up;
// registering a name again, in any case, gives the same number.
#pragma once

#include <QString>

// 0 for an empty name.
unsigned RegisterClipboardFormat(const QString& name);
