#include "platform/graphics/JpegScanBytes.h"

#include <cstring>

namespace {

bool isRestart(unsigned char marker) { return marker >= 0xD0 && marker <= 0xD7; }

// The bytes of a file, walked from marker to marker.
class ScanByteWalk {
public:
    explicit ScanByteWalk(const QByteArray& data)
        : bytes_(reinterpret_cast<const unsigned char*>(data.constData())), size_(data.size())
    {
    }

    std::int64_t Count()
    {
        // libjpeg reads nothing more of a file that does not open with SOI
        at_ = size_ >= 2 && bytes_[0] == 0xFF && bytes_[1] == 0xD8 ? 2 : size_;
        while (at_ < size_) {
            if (readMarker() == 0xDA)
                readScanData();
        }
        return counted_;
    }

private:
    std::int64_t nextFF(std::int64_t from) const
    {
        const void* ff = std::memchr(bytes_ + from, 0xFF, size_t(size_ - from));
        return ff ? static_cast<const unsigned char*>(ff) - bytes_ : size_;
    }

    // From the end of a segment or a scan's data to past the next marker and
    // its segment; returns the marker. Bytes before the marker are stray bytes
    // the decoder skips, extra 0xFF bytes are fill.
    int readMarker()
    {
        at_ = nextFF(at_);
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
    void readScanData()
    {
        while (at_ < size_) {
            const std::int64_t ff = nextFF(at_);
            counted_ += ff - at_;
            at_ = ff;
            if (at_ + 1 >= size_) {
                at_ = size_;
                return;
            }
            const unsigned char next = bytes_[at_ + 1];
            if (next == 0x00) {
                counted_ += 2;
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
    std::int64_t at_ = 0;
    std::int64_t counted_ = 0;
};

}  // namespace

std::int64_t JpegScanByteCount(const QByteArray& data) { return ScanByteWalk(data).Count(); }
