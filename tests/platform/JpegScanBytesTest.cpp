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
        EXPECT_EQ(ReadJpegScanData(c.file, 100).Bytes, c.count);
    }
}

// Where the data of the scans lie: a byte is counted when it lies in a scan's
// data, up to the marker that ends it.
TEST(JpegScanBytes, KeepsWhereTheScansDataLie)
{
    const QByteArray tables = segment(0xDB, 65) + segment(0xC4, 20);
    const QByteArray data = bytes({0x12, 0x34, 0x56});
    // SOI 2, tables 69 + 24, frame 13, scan header 10: the first scan's data
    // begin at 118, two stray bytes follow them, then fill and a DHT segment
    // up to 148, two stray bytes more and the second scan
    const QByteArray file = Soi + tables + segment(0xC2, 9) + Sos + data + bytes({0, 0, 0xFF, 0xFF}) + segment(0xC4, 20)
                            + bytes({0, 0}) + Sos + data + Eoi;
    const TJpegScanData found = ReadJpegScanData(file, 100);
    EXPECT_EQ(found.Bytes, 8);
    ASSERT_EQ(found.Scans.size(), 2u);
    EXPECT_EQ(found.Scans[0].Begin, 118);
    EXPECT_EQ(found.Scans[0].End, 125);  // the last 0xFF before the marker
    EXPECT_FALSE(found.LiesInScanData(117));  // the scan header's last byte
    EXPECT_TRUE(found.LiesInScanData(118));
    EXPECT_TRUE(found.LiesInScanData(122));   // the stray bytes after the first scan's codes
    EXPECT_TRUE(found.LiesInScanData(124));
    EXPECT_FALSE(found.LiesInScanData(125));  // the 0xFF of the marker that ends it
    EXPECT_FALSE(found.LiesInScanData(150));  // those after the DHT segment, never counted
    EXPECT_EQ(ReadJpegScanData(file, 1).Scans.size(), 1u);
}
