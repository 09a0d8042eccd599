// The entropy-coded bytes of a JPEG file: the data of its scans, as opposed to
// its marker segments (frame and scan headers, tables, APPn and COM blocks),
// the fill bytes before a marker, restart markers, and whatever follows the
// end of the picture. The decoder charges the memory and the work of a decode
// to these bytes alone, so that no padding, wherever it sits, buys either.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

struct TJpegScanData {
    std::int64_t Bytes = 0;  // of all the scans' data
    // Where the data of the first scans lie, as offsets [begin, end) in the
    // file: what follows each scan's header up to the marker that ends it.
    struct Extent {
        std::int64_t Begin, End;
    };
    std::vector<Extent> Scans;

    // Whether the byte at the offset lies in the data of one of the scans
    // kept: counted among Bytes.
    bool LiesInScanData(std::int64_t offset) const;
};

// The markers are walked as libjpeg reads them: a segment by its length, a
// scan's data up to the first marker other than a restart marker, the file up
// to EOI or to what libjpeg cannot read. The extents of the first scansKept
// scans are kept.
TJpegScanData ReadJpegScanData(const QByteArray& data, int scansKept);
