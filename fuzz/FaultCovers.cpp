/*
 * Builds covers byte by byte that cost far more to decode than their size suggests. These include
 * JPEGs whose frame header claims far more pixels than their data holds, progressive JPEGs made of
 * long end-of-block runs, GIFs with a frame smaller than the screen, PNGs with an inflated text
 * chunk length, and an RLE8 bitmap of long runs. Pictures come from OneColour, Noise and TestCard,
 * are encoded by JpegFile, GifFile or PngFile, and some are then patched in place.
 */
#include "fuzz/FaultCovers.h"

#include <zlib.h>

#include <algorithm>

namespace {

// The side of the progressive JPEGs that claim 100 megapixels.
constexpr int LargeSide = 10000;

void AppendBigEndian16(TBytes& bytes, unsigned value)
{
    bytes.push_back(std::uint8_t(value >> 8));
    bytes.push_back(std::uint8_t(value & 0xFF));
}

void AppendLittleEndian32(TBytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(std::uint8_t((value >> (8 * i)) & 0xFF));
}

void Append(TBytes& bytes, const TBytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// A JPEG marker segment: the marker, the length, the data.
void AppendSegment(TBytes& jpeg, std::uint8_t marker, const TBytes& data)
{
    jpeg.push_back(0xFF);
    jpeg.push_back(marker);
    AppendBigEndian16(jpeg, unsigned(data.size() + 2));
    Append(jpeg, data);
}

// Bits written most significant first, as entropy-coded JPEG data is, with a
// zero stuffed after every 0xFF byte.
class JpegBitWriter {
public:
    void Write(unsigned value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            pending_ = pending_ << 1 | ((value >> i) & 1);
            if (++bits_ == 8)
                Flush();
        }
    }
    // Pads the last byte with ones, as encoders do.
    TBytes Finish()
    {
        while (bits_ != 0)
            Write(1, 1);
        return std::move(bytes_);
    }

private:
    void Flush()
    {
        bytes_.push_back(std::uint8_t(pending_));
        // A zero after 0xFF keeps a decoder from reading that byte as a marker.
        if (pending_ == 0xFF)
            bytes_.push_back(0);
        pending_ = 0;
        bits_ = 0;
    }
    TBytes bytes_;
    unsigned pending_ = 0;
    int bits_ = 0;
};

TIndexedPicture OneColour(int width, int height, std::uint32_t colour)
{
    TIndexedPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Indexes.assign(std::size_t(width) * std::size_t(height), 0);
    picture.Palette = {colour, 0xFF000000};
    return picture;
}

// Every pixel a colour of its own, drawn from a fixed sequence.
TIndexedPicture Noise(int width, int height)
{
    TIndexedPicture picture;
    picture.Width = width;
    picture.Height = height;
    std::uint32_t state = 3;
    // This is a linear congruential step from a fixed seed, so every run makes the same picture.
    // Only the top bits are used: 24 for a palette colour and 8 for an index.
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int i = 0; i < 256; ++i)
        picture.Palette.push_back(0xFF000000 | next() >> 8);
    for (int i = 0; i < width * height; ++i)
        picture.Indexes.push_back(std::uint8_t(next() >> 24));
    return picture;
}

TBytes TextChunkData()
{
    // The keyword, a zero separator and then the text, as a tEXt chunk holds them. sizeof - 1
    // drops the literal's closing zero.
    const char text[] = "Comment\0A cover";
    return TBytes(text, text + sizeof text - 1);
}

// A valid 16 x 16 RGB PNG with its text chunk before or after its data.
std::vector<TBytes> PngChunks(bool textBeforeData)
{
    const TBytes valid = PngFile(TestCard(16, 16, 5), TPngLayout{});
    // Cut the file into its chunks: length, type, data, CRC.
    std::vector<TBytes> chunks;
    // The chunks start after the 8-byte signature. Each one is 12 bytes of length, type and CRC
    // plus its data, and its length field is read big-endian.
    for (std::size_t at = 8; at + 12 <= valid.size();) {
        const std::size_t length = std::size_t(valid[at]) << 24 | std::size_t(valid[at + 1]) << 16
                                   | std::size_t(valid[at + 2]) << 8 | valid[at + 3];
        chunks.emplace_back(valid.begin() + std::ptrdiff_t(at), valid.begin() + std::ptrdiff_t(at + 12 + length));
        at += 12 + length;
    }
    // Index 1 puts tEXt right after the first chunk, and index 2 puts it one chunk later.
    chunks.insert(chunks.begin() + (textBeforeData ? 1 : 2), PngChunk("tEXt", TextChunkData()));
    return chunks;
}

TBytes PngWithTextLength(bool textBeforeData, std::uint32_t length)
{
    const std::vector<TBytes> chunks = PngChunks(textBeforeData);
    TBytes png = PngSignature();
    for (TBytes chunk : chunks) {
        // A chunk whose type begins with 't' gets the given length in its big-endian length field.
        // Its data and CRC are kept, so the field claims far more bytes than follow.
        if (chunk[4] == 't')
            for (int i = 0; i < 4; ++i)
                chunk[std::size_t(i)] = std::uint8_t((length >> (24 - 8 * i)) & 0xFF);
        Append(png, chunk);
    }
    return png;
}

// The JPEG with its frame header claiming the size.
TBytes ClaimingSize(TBytes jpeg, int width, int height)
{
    // Looks for the first start-of-frame marker: C0 to CF, except C4, C8 and CC, which are other
    // markers in the same range. After the marker come the length and the precision, so the height
    // starts at i + 5 and the width at i + 7.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const int marker = jpeg[i + 1];
        if (jpeg[i] == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            TBytes size;
            AppendBigEndian16(size, unsigned(height));
            AppendBigEndian16(size, unsigned(width));
            std::copy(size.begin(), size.end(), jpeg.begin() + std::ptrdiff_t(i + 5));
            break;
        }
    }
    return jpeg;
}

TJpegLayout ArithmeticGrey(bool progressive, int scans)
{
    TJpegLayout layout;
    layout.Colours = TJpegColours::Grey;
    layout.Progressive = progressive;
    layout.Arithmetic = true;
    layout.Scans = scans;
    return layout;
}

}  // namespace

TBytes ManyScanArithmeticJpeg()
{
    // A 64 x 64 picture of data sits under a 5600 x 5600 claim, spread over 99 progressive scans.
    return ClaimingSize(JpegFile(OneColour(64, 64, 0xFFC87828), ArithmeticGrey(true, 99)), 5600, 5600);
}

TBytes YcckArithmeticJpegClaimingMore()
{
    TJpegLayout layout;
    layout.Colours = TJpegColours::Ycck;
    layout.Arithmetic = true;
    return ClaimingSize(JpegFile(Noise(40, 40), layout), 10000, 10000);
}

TBytes PaddedArithmeticJpegClaimingMore()
{
    const TBytes jpeg = ClaimingSize(JpegFile(OneColour(64, 64, 0xFFC87828), ArithmeticGrey(true, 0)), 6000, 6000);
    // The start-of-image marker stays first. Two APP1 segments of 50000 bytes go between it and
    // the rest, so the size claim sits behind 100 kB of padding.
    TBytes padded(jpeg.begin(), jpeg.begin() + 2);
    for (int i = 0; i < 2; ++i)
        AppendSegment(padded, 0xE1, TBytes(50000, std::uint8_t('a' + i)));
    padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
    return padded;
}

TBytes FlatArithmeticJpeg100Megapixels()
{
    // Here the size is real: a full 10000 x 10000 sequential picture in one colour.
    return JpegFile(OneColour(10000, 10000, 0xFFAAAAAA), ArithmeticGrey(false, 0));
}

TBytes SmallFrameLocalTableGif(bool transparent)
{
    TGifFrame frame;
    frame.Left = 3;
    frame.Top = 2;
    frame.Picture = TestCard(6, 4, 2);
    frame.Picture.Palette = {0xFF20A040, 0xFFE0E0E0};
    frame.LocalTable = true;
    frame.Transparent = transparent ? 1 : -1;
    // A 13 x 7 screen with its own global table, and a 6 x 4 frame at (3, 2) that uses its local
    // table.
    return GifFile(13, 7, {0xFF000080, 0xFFFFFF00}, {frame});
}

TBytes WideScreenSmallFrameGif()
{
    TGifFrame frame;
    frame.Picture = OneColour(100, 1000, 0xFF336699);
    // A 65535 x 1525 screen, 65535 being the largest a 16-bit field holds, around a single 100 x
    // 1000 frame.
    return GifFile(65535, 1525, frame.Picture.Palette, {frame});
}

// The text chunk's length claims just under 2^31 bytes, placed before the picture data.
TBytes PngHugeChunkBeforeData() { return PngWithTextLength(true, 0x7FFFFFF0); }

TBytes PngHugeChunkAfterData() { return PngWithTextLength(false, 0x65000000); }

TBytes EndOfBlockRunsJpeg(int components, int scans)
{
    TBytes jpeg{0xFF, 0xD8};
    TBytes quantisation{0x00};
    // Table 0 with 8-bit precision, all 64 entries 1.
    quantisation.resize(65, 1);
    AppendSegment(jpeg, 0xDB, quantisation);
    // 8-bit samples, 10000 x 10000, then for each component its id, 1x1 sampling and quantisation
    // table 0.
    TBytes frame{8};
    AppendBigEndian16(frame, LargeSide);
    AppendBigEndian16(frame, LargeSide);
    frame.push_back(std::uint8_t(components));
    for (int c = 1; c <= components; ++c)
        frame.insert(frame.end(), {std::uint8_t(c), 0x11, 0x00});
    AppendSegment(jpeg, 0xC2, frame);  // progressive, Huffman
    // An AC table of the end-of-block runs alone: "0" for the longest (EOB14),
    // and five bits, 16 + r, for each shorter one (EOBr).
    TBytes table{0x10, 1, 0, 0, 0, 14};
    table.resize(17, 0);
    table.push_back(0xE0);
    for (int r = 0; r < 14; ++r)
        table.push_back(std::uint8_t(r << 4));
    AppendSegment(jpeg, 0xC4, table);

    // One block per 8 x 8 area for each component: 1250 x 1250 = 1,562,500 blocks per scan.
    const long blocks = long(LargeSide / 8) * long(LargeSide / 8);
    for (int scan = 0; scan < scans; ++scan) {
        const int component = scan % components + 1;
        // Each scan covers one component, AC band 1 to 63, and uses table 0, in the first pass (Ah
        // = Al = 0).
        AppendSegment(jpeg, 0xDA, {1, std::uint8_t(component), 0x00, 1, 63, 0x00});
        JpegBitWriter bits;
        for (long left = blocks; left > 0;) {
            // A run of 2^r + the r bits that follow blocks; at most 2^15 - 1.
            const long run = std::min(left, 32767L);
            int r = 0;
            // r is the largest with 2^r ≤ run. So 1,562,500 blocks make 47 runs of 32767 (EOB14,
            // extra bits 16383) and then 22451 (EOB14, extra bits 6067).
            while ((2L << r) <= run)
                ++r;
            if (r == 14)
                bits.Write(0, 1);
            else
                bits.Write(unsigned(16 + r), 5);
            bits.Write(unsigned(run - (1L << r)), r);
            left -= run;
        }
        Append(jpeg, bits.Finish());
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

TBytes LongRunBitmap(int width, int height)
{
    TBytes pixels;
    for (int y = 0; y < height; ++y) {
        // Each row is written as runs of at most 255 pixels of index y % 2, so the rows alternate
        // colours. A width of 600 gives runs of 255, 255 and 90.
        for (int left = width; left > 0; left -= std::min(left, 255)) {
            pixels.push_back(std::uint8_t(std::min(left, 255)));
            pixels.push_back(std::uint8_t(y % 2));
        }
        // 0 0 ends a row, and 0 1 ends the bitmap after the last row.
        pixels.insert(pixels.end(), {0, std::uint8_t(y + 1 < height ? 0 : 1)});
    }
    TBytes file{'B', 'M'};
    // The pixels start after the 14-byte file header, the 40-byte info header and two 4-byte
    // palette entries.
    const std::uint32_t offset = 14 + 40 + 2 * 4;
    AppendLittleEndian32(file, offset + std::uint32_t(pixels.size()));
    AppendLittleEndian32(file, 0);
    AppendLittleEndian32(file, offset);
    for (const std::uint32_t field : {40u, std::uint32_t(width), std::uint32_t(height)})
        AppendLittleEndian32(file, field);
    file.insert(file.end(), {1, 0, 8, 0});  // one plane, 8 bits
    // Compression 1 (RLE8), the encoded size, 2835 pixels per metre each way, two colours used,
    // and 0 important colours.
    for (const std::uint32_t field : {1u, std::uint32_t(pixels.size()), 2835u, 2835u, 2u, 0u})
        AppendLittleEndian32(file, field);
    for (const std::uint32_t colour : {0x00336699u, 0x00CC9933u})
        AppendLittleEndian32(file, colour);
    Append(file, pixels);
    return file;
}
