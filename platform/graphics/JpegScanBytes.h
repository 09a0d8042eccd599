// The entropy-coded bytes of a JPEG file: the data of its scans, as opposed to
// its marker segments (frame and scan headers, tables, APPn and COM blocks),
// the fill bytes before a marker, restart markers, and whatever follows the
// end of the picture. The decoder charges the memory and the work of a decode
// to these bytes alone, so that no padding, wherever it sits, buys either.
#pragma once

#include <QByteArray>

#include <cstdint>

// The markers are walked as libjpeg reads them: a segment by its length, a
// scan's data up to the first marker other than a restart marker, the file up
// to EOI or to what libjpeg cannot read.
std::int64_t JpegScanByteCount(const QByteArray& data);
