#include "platform/graphics/JpegScanBytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

bool isRestart(unsigned char marker) { return marker >= 0xD0 && marker <= 0xD7; }

// The bytes of a file, walked from marker to marker.
class ScanByteWalk {
public:
    ScanByteWalk(const QByteArray& data, int scansKept)
        : bytes_(reinterpret_cast<const unsigned char*>(data.constData())), size_(data.size()), scansKept_(scansKept)
    {
    }

    TJpegScanData Walk()
    {
        // libjpeg reads nothing more of a file that does not open with SOI
        at_ = size_ >= 2 && bytes_[0] == 0xFF && bytes_[1] == 0xD8 ? 2 : size_;
        while (at_ < size_) {
            if (ReadMarker() == 0xDA) {
                const std::int64_t begin = at_;
                ReadScanData();
                if (std::ssize(found_.Scans) < scansKept_)
                    found_.Scans.push_back({begin, at_});
            }
        }
        return std::move(found_);
    }

private:
    std::int64_t NextFF(std::int64_t from) const
    {
        const void* ff = std::memchr(bytes_ + from, 0xFF, size_t(size_ - from));
        return ff ? static_cast<const unsigned char*>(ff) - bytes_ : size_;
    }

    // From the end of a segment or a scan's data to past the next marker and
    // its segment; returns the marker. Bytes before the marker are stray bytes
    // the decoder skips, extra 0xFF bytes are fill.
    int ReadMarker()
    {
        at_ = NextFF(at_);
        while (at_ < size_ && bytes_[at_] == 0xFF)
            ++at_;
        if (at_ >= size_)
            return 0;
        const unsigned char marker = bytes_[at_++];
        if (marker == 0x00 || marker == 0x01 || isRestart(marker))
            return marker;  // a stuffed zero among stray bytes, TEM or a restart: no segment
        // EOI ends the picture; a second SOI, or a segment shorter than its
        // own length field, is an error to libjpeg
        const int length = size_ - at_ >= 2 ? bytes_[at_] << 8 | bytes_[at_ + 1] : 0;
        if (marker == 0xD8 || marker == 0xD9 || length < 2) {
            at_ = size_;
            return marker;
        }
        at_ += length;
        return marker;
    }

    // A scan's data, up to the marker that ends it. 0xFF stands in the data
    // only as 0xFF 0x00, two bytes of it; a restart marker and fill before a
    // marker are not data.
    void ReadScanData()
    {
        while (at_ < size_) {
            const std::int64_t ff = NextFF(at_);
            found_.Bytes += ff - at_;
            at_ = ff;
            if (at_ + 1 >= size_) {
                at_ = size_;
                return;
            }
            const unsigned char next = bytes_[at_ + 1];
            if (next == 0x00) {
                found_.Bytes += 2;
                at_ += 2;
            } else if (next == 0xFF) {
                ++at_;
            } else if (isRestart(next)) {
                at_ += 2;
            } else {
                return;
            }
        }
    }

    const unsigned char* bytes_;
    std::int64_t size_;
    int scansKept_;
    std::int64_t at_ = 0;
    TJpegScanData found_;
};

}  // namespace

bool TJpegScanData::LiesInScanData(std::int64_t offset) const
{
    return std::any_of(Scans.begin(), Scans.end(),
                       [offset](const Extent& scan) { return scan.Begin <= offset && offset < scan.End; });
}

TJpegScanData ReadJpegScanData(const QByteArray& data, int scansKept) { return ScanByteWalk(data, scansKept).Walk(); }
