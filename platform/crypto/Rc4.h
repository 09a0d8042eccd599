// The RC4 stream cipher. One call both enciphers and deciphers; the key
// schedule is wiped before the call returns.
#pragma once

#include <QByteArray>

// data run through RC4 with the key (1 to 256 bytes; an empty key gives the data unchanged).
QByteArray rc4(const QByteArray& key, const QByteArray& data);
