// A PNG's chunks as libpng reads them, from the IHDR after the signature up
// to IEND, walked before the decoder is given the file.
#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

struct TPngChunk {
    qsizetype At = 0;      // where it begins: its data's length, type, data, CRC
    qsizetype Length = 0;  // of its data
    QByteArray Type;
};

// Empty when the data do not begin with the signature, or end before a
// chunk's data do (the decoder allocates a chunk's claimed length before it
// reads the chunk); the CRC of IEND may be missing, as the decoder allows.
std::optional<std::vector<TPngChunk>> ReadPngChunks(const QByteArray& data);

// The file as Qt's reader is given it: the signature and the chunks its
// pixels are made of, in their order. Of the ancillary chunks the reader's
// pixels depend on tRNS alone; it keeps the others as notes a picture here
// has no use for (text, which libpng inflates up to 8 MB a chunk, a colour
// profile, a gamma it does not apply), so that a few hundred KB of them could
// cost more than any picture. The critical chunks are all kept (the decoder
// fails on one it does not know), tRNS too, and every other ancillary chunk
// is left out: a PNG costs what its picture costs.
//
// Qt's reader makes a 16-bit truecolour PNG that has a colour key (a tRNS
// chunk) into a picture of four channels from rows of three: a quarter of
// each row is the memory it was given, the rest misplaced. Without the key
// it reads the colours right, so for such a picture the key is left out too
// (a thumbnail has no transparency). A file that loses no chunk is returned
// as it is.
QByteArray PngPictureBytes(const QByteArray& data, const std::vector<TPngChunk>& chunks);
