// PNG chunks for picture tests that take a file Qt wrote apart and put
// chunks of their own into it.
#pragma once

#include <QByteArray>

#include <optional>

// A chunk of the type and data with its CRC; `length`, when given, is
// written in place of the data's length.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data, std::optional<quint32> length = std::nullopt);

// Where the first chunk of the type begins (its length field); -1 when the
// file has none.
qsizetype PngChunkAt(const QByteArray& png, const QByteArray& type);
