/*
 * Stores doubles as 8-byte little-endian binary values holding the IEEE bit pattern, so a stored
 * value reads back bit for bit on any host.
 */
#include "foundation/LumRegistry.h"

#include <QtEndian>

#include <cstring>

double TLumRegIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    const QString key = SectionKey(section);
    // A missing section or a missing value yields the default without reading.
    if (!Store().keyExists(key) || !Store().valueExists(key, ident))
        return defaultValue;
    const QByteArray bytes = Store().readBinary(key, ident);
    if (bytes.size() != sizeof(double))
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(ident));
    // memcpy moves the bits without aliasing; e.g. 1.0 is stored as bytes 00 00 00 00 00 00 F0 3F.
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TLumRegIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(sizeof bits, '\0');
    qToLittleEndian(bits, bytes.data());
    Store().writeBinary(SectionKey(section), ident, bytes);
}
