// The registry class that also stores floating-point numbers: each as a
// binary value of exactly 8 bytes holding an IEEE double (little-endian).
#pragma once

#include "platform/registry/RegIniFile.h"

class TLumRegIniFile : public TRegIniFile {
public:
    using TRegIniFile::TRegIniFile;

    // The default when the section or the value is missing; a value that is
    // not binary or not 8 bytes long raises ERegistryException
    // "Invalid data type for '<name>'".
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    // Creates the section when it is missing.
    void WriteFloat(const QString& section, const QString& ident, double value);
};
