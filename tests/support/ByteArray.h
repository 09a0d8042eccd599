// The bytes of the pictures tests/pictures makes, as Qt holds bytes.
#pragma once

#include "pictures/PictureBytes.h"

#include <QByteArray>

inline QByteArray ByteArrayOf(const TBytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline TBytes BytesOf(const QByteArray& bytes) { return TBytes(bytes.begin(), bytes.end()); }
