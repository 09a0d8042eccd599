// The entropy-coded bytes of a JPEG file, walked as libjpeg reads its markers.
#include "platform/graphics/JpegScanBytes.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

// A marker segment of the given data length (filled with 0x55).
QByteArray segment(int marker, int length)
{
    return bytes({0xFF, marker, (length + 2) >> 8, (length + 2) & 0xFF}) + QByteArray(length, '\x55');
}

const QByteArray Soi = bytes({0xFF, 0xD8});
const QByteArray Eoi = bytes({0xFF, 0xD9});
// A scan header for one component; its data follow.
const QByteArray Sos = bytes({0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});

}  // namespace

TEST(JpegScanBytes, CountsTheDataOfTheScansAlone)
{
    const QByteArray headers = segment(0xDB, 65) + segment(0xC0, 9) + segment(0xC4, 20);
    const QByteArray data = bytes({0x12, 0x34, 0x56});
    struct Case {
        const char* name;
        QByteArray file;
        std::int64_t count;
    } cases[] = {
        {"one scan", Soi + headers + Sos + data + Eoi, 3},
        {"two scans", Soi + headers + Sos + data + segment(0xC4, 20) + Sos + data + data + Eoi, 9},
        {"APPn and COM blocks", Soi + segment(0xE0, 16) + segment(0xE1, 65533) + headers + segment(0xFE, 40000) + Sos
                                    + data + segment(0xFE, 3000) + Eoi,
         3},
        {"a 0xFF data byte: two bytes of data", Soi + headers + Sos + bytes({0x12, 0xFF, 0x00, 0x34}) + Eoi, 4},
        {"restart markers", Soi + headers + Sos + data + bytes({0xFF, 0xD0}) + data + bytes({0xFF, 0xD1}) + data + Eoi,
         9},
        {"fill before markers", Soi + headers + Sos + data + bytes({0xFF, 0xFF, 0xFF, 0xD0}) + data
                                    + QByteArray(5000, '\xFF') + Eoi,
         6},
        {"fill and stray bytes between segments", Soi + bytes({0xFF, 0xFF}) + headers + bytes({1, 2, 3, 0xFF, 0x00})
                                                      + Sos + data + Eoi,
         3},
        {"what follows the end of the picture", Soi + headers + Sos + data + Eoi + Sos + data + QByteArray(9000, 'x'),
         3},
        {"a scan cut short", Soi + headers + Sos + data, 3},
        {"a scan header cut short", Soi + headers + Sos.left(6), 0},
        {"a segment shorter than its length field", Soi + bytes({0xFF, 0xE0, 0x00, 0x01}) + Sos + data + Eoi, 0},
        {"a second SOI", Soi + headers + Soi + Sos + data + Eoi, 0},
        {"no SOI", headers + Sos + data + Eoi, 0},
        {"nothing", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JpegScanByteCount(c.file), c.count);
    }
}
