#include "pictures/JpegBytes.h"

#include "pictures/PictureChannels.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <utility>

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>

namespace {

// A picture this folder's callers describe is always one libjpeg can write:
// an error is a fault of the caller, and ends the program.
void EndJpeg(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    std::fprintf(stderr, "JpegFile: libjpeg: %s\n", message);
    std::exit(1);
}

// A marker segment: the marker, the length, the data.
void AppendSegment(TBytes& jpeg, std::uint8_t marker, const TBytes& data)
{
    jpeg.push_back(0xFF);
    jpeg.push_back(marker);
    AppendBigEndian16(jpeg, unsigned(data.size() + 2));
    Append(jpeg, data);
}

// Bits written most significant first, as entropy-coded data is, with a zero
// stuffed after every 0xFF byte.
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
        if (pending_ == 0xFF)
            bytes_.push_back(0);
        pending_ = 0;
        bits_ = 0;
    }
    TBytes bytes_;
    unsigned pending_ = 0;
    int bits_ = 0;
};

// The end-of-block runs that cover the blocks: each run of 2^r to 2^(r+1) - 1
// blocks is the code of EOBr and r bits. In the table of AcRunsTable, EOB14
// is "0" and each shorter EOBr the five bits 16 + r.
void WriteEndOfBlockRuns(JpegBitWriter& bits, long blocks)
{
    for (long left = blocks; left > 0;) {
        const long run = std::min(left, 32767L);
        int r = 0;
        while ((2L << r) <= run)
            ++r;
        if (r == 14)
            bits.Write(0, 1);
        else
            bits.Write(unsigned(16 + r), 5);
        bits.Write(unsigned(run - (1L << r)), r);
        left -= run;
    }
}

TBytes AcRunsTable()
{
    TBytes table{0x10, 1, 0, 0, 0, 14};  // AC table 0: one code of 1 bit, fourteen of 5
    table.resize(17, 0);
    table.push_back(0xE0);
    for (int r = 0; r < 14; ++r)
        table.push_back(std::uint8_t(r << 4));
    return table;
}

}  // namespace

TBytes CraftedProgressiveJpeg(int width, int height, int components, const std::vector<TJpegScan>& scans,
                              bool dcScansCut)
{
    TBytes jpeg{0xFF, 0xD8};
    TBytes quantisation{0x00};  // table 0: all 1
    quantisation.resize(65, 1);
    AppendSegment(jpeg, 0xDB, quantisation);
    TBytes frame{8};
    AppendBigEndian16(frame, unsigned(height));
    AppendBigEndian16(frame, unsigned(width));
    frame.push_back(std::uint8_t(components));
    for (int c = 1; c <= components; ++c)
        frame.insert(frame.end(), {std::uint8_t(c), 0x11, 0x00});
    AppendSegment(jpeg, 0xC2, frame);  // progressive, Huffman
    // DC table 0, where a scan needs it: the one code "0", for a difference of
    // category 0.
    if (std::any_of(scans.begin(), scans.end(), [](const TJpegScan& scan) { return scan.Ss == 0; })) {
        TBytes dc{0x00, 1};
        dc.resize(18, 0);
        AppendSegment(jpeg, 0xC4, dc);
    }
    AppendSegment(jpeg, 0xC4, AcRunsTable());

    const long blocks = long((width + 7) / 8) * long((height + 7) / 8);
    for (const TJpegScan& scan : scans) {
        AppendSegment(jpeg, 0xDA,
                      {1, std::uint8_t(scan.Component + 1), 0x00, std::uint8_t(scan.Ss), std::uint8_t(scan.Se),
                       std::uint8_t(scan.Ah << 4 | scan.Al)});
        JpegBitWriter bits;
        if (scan.Ss == 0) {
            // "no change" for a first scan, the raw bit 0 for a refinement
            for (long b = 0; b < (dcScansCut ? 8 : blocks); ++b)
                bits.Write(0, 1);
        } else {
            WriteEndOfBlockRuns(bits, blocks);
        }
        Append(jpeg, bits.Finish());
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

TBytes JpegFile(const TIndexedPicture& picture, const TJpegLayout& layout)
{
    return JpegFile(picture.Width, picture.Height, [&picture](int x, int y) { return Pixel(picture, x, y); }, layout);
}

TBytes JpegFile(int width, int height, const TColourAt& colourAt, const TJpegLayout& layout)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    error.error_exit = EndJpeg;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    const bool grey = layout.Colours == TJpegColours::Grey;
    const bool inks = layout.Colours == TJpegColours::Cmyk || layout.Colours == TJpegColours::Ycck;
    info.input_components = grey ? 1 : inks ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : inks ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    if (layout.Colours == TJpegColours::Ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, layout.Quality, TRUE);
    if (!grey) {
        info.comp_info[0].h_samp_factor = layout.HorizontalSampling;
        info.comp_info[0].v_samp_factor = layout.VerticalSampling;
    }
    info.restart_in_rows = layout.RestartRows;
    info.arith_code = layout.Arithmetic ? TRUE : FALSE;
    info.optimize_coding = layout.OptimisedHuffman ? TRUE : FALSE;
    const int components = info.num_components;
    std::vector<jpeg_scan_info> script;
    if (layout.Progressive && !layout.Script.empty()) {
        for (const TJpegScan& scan : layout.Script) {
            if (scan.Component < 0)
                script.push_back({components, {0, 1, 2, 3}, scan.Ss, scan.Se, scan.Ah, scan.Al});
            else
                script.push_back({1, {scan.Component, 0, 0, 0}, scan.Ss, scan.Se, scan.Ah, scan.Al});
        }
    } else if (layout.Progressive && layout.Scans > 0) {
        script.push_back({components, {0, 1, 2, 3}, 0, 0, 0, 0});
        for (int bit : {1, 0})
            for (int k = 1; k < 64; ++k)
                for (int c = 0; c < components; ++c)
                    script.push_back({1, {c, 0, 0, 0}, k, k, 1 - bit, bit});
        script.resize(std::size_t(layout.Scans));
    } else if (layout.Progressive) {
        jpeg_simple_progression(&info);
    }
    if (!script.empty()) {
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * std::size_t(components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = colourAt(x, y);
            JSAMPLE* samples = row.data() + std::size_t(x) * std::size_t(components);
            if (grey) {
                samples[0] = JSAMPLE(Grey(colour));
            } else if (inks) {
                const int most = std::max({Red(colour), Green(colour), Blue(colour), 1});
                samples[0] = JSAMPLE(Red(colour) * 255 / most);
                samples[1] = JSAMPLE(Green(colour) * 255 / most);
                samples[2] = JSAMPLE(Blue(colour) * 255 / most);
                samples[3] = JSAMPLE(most);
            } else {
                samples[0] = JSAMPLE(Red(colour));
                samples[1] = JSAMPLE(Green(colour));
                samples[2] = JSAMPLE(Blue(colour));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    TBytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

namespace {

// Where the frame header's marker is, or the end. libjpeg reads every marker
// from 0xC0 to 0xCF as a frame header but DHT (0xC4) and DAC (0xCC), which
// share the range: the reserved JPG (0xC8) too, refused with the processes
// it does not decode.
std::size_t FrameMarkerAt(const TBytes& jpeg)
{
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const int marker = jpeg[i + 1];
        if (jpeg[i] == 0xFF && marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC)
            return i + 1;
    }
    return jpeg.size();
}

}  // namespace

TBytes JpegClaimingSize(TBytes jpeg, int width, int height)
{
    const std::size_t at = FrameMarkerAt(jpeg);
    if (at < jpeg.size()) {
        TBytes size;
        AppendBigEndian16(size, unsigned(height));
        AppendBigEndian16(size, unsigned(width));
        std::copy(size.begin(), size.end(), jpeg.begin() + std::ptrdiff_t(at + 4));
    }
    return jpeg;
}

TBytes JpegWithFrameMarker(TBytes jpeg, std::uint8_t marker)
{
    const std::size_t at = FrameMarkerAt(jpeg);
    if (at < jpeg.size())
        jpeg[at] = marker;
    return jpeg;
}

TBytes JpegSegment(std::uint8_t marker, const TBytes& data)
{
    TBytes segment;
    AppendSegment(segment, marker, data);
    return segment;
}

TBytes JpegWithFirstScanBand(TBytes jpeg, int ss, int se, int ah, int al)
{
    for (std::size_t i = 2; i + 3 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            const std::size_t band = i + 2 + ((std::size_t(jpeg[i + 2]) << 8) | jpeg[i + 3]) - 3;
            jpeg[band] = std::uint8_t(ss);
            jpeg[band + 1] = std::uint8_t(se);
            jpeg[band + 2] = std::uint8_t(ah << 4 | al);
            break;
        }
    }
    return jpeg;
}

TBytes JpegWithAppBlocks(const TBytes& jpeg, std::size_t bytes)
{
    TBytes padded(jpeg.begin(), jpeg.begin() + 2);
    for (std::size_t left = bytes, block = 0; left > 0; ++block) {
        const std::size_t length = std::min<std::size_t>(left, 65533);
        AppendSegment(padded, 0xE1, TBytes(length, std::uint8_t('a' + block % 26)));
        left -= length;
    }
    padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
    return padded;
}

TBytes JpegWithZerosAfterFirstSegment(const TBytes& jpeg, std::size_t count)
{
    const std::size_t after = 4 + ((std::size_t(jpeg[4]) << 8) | jpeg[5]);
    TBytes padded(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(after));
    padded.resize(after + count, 0);
    padded.insert(padded.end(), jpeg.begin() + std::ptrdiff_t(after), jpeg.end());
    return padded;
}
