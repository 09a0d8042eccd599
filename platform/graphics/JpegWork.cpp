#include "platform/graphics/JpegWork.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// The entropy decoder's interface: the only way to see the coefficients a
// decode makes of its data. The build checks that it is installed.
#include <jpegint.h>

// The count replaces jpeg_entropy_decoder::decode_mcu, and relies on every
// block of a decode passing through it: so libjpeg-turbo 2.0 and 2.1 decode
// the baseline, extended sequential and progressive files they read, and
// they refuse lossless and hierarchical ones (SOF3, 5-7, 11, 13-15) and the
// reserved JPG marker at the frame header. A library whose private structs or
// decoding differ would have the count write over something else, or miss
// what it decodes: check the new version's decoder before admitting it here.
#ifndef LIBJPEG_TURBO_VERSION_NUMBER
#error "The JPEG work count is written for libjpeg-turbo 2.x; this jpeglib.h is not libjpeg-turbo's"
#endif
static_assert(LIBJPEG_TURBO_VERSION_NUMBER >= 2000000 && LIBJPEG_TURBO_VERSION_NUMBER < 3000000,
              "The JPEG work count is written for libjpeg-turbo 2.x, whose entropy decoder it takes the place of");
static_assert(std::is_same_v<decltype(jpeg_entropy_decoder::decode_mcu), boolean (*)(j_decompress_ptr, JBLOCKROW*)>,
              "libjpeg's entropy decoder is not the one the JPEG work count was written for");
static_assert(offsetof(jpeg_entropy_decoder, decode_mcu) == sizeof(void (*)(j_decompress_ptr)),
              "libjpeg's entropy decoder is not laid out as the JPEG work count was written for");

namespace {

// The work of a decode, counted in units as it goes (see blockWork), is paid
// for by the scans' entropy-coded bytes. The arithmetic decoder reads zeros
// once a scan's data end, as valid encoders rely on: a flat picture of 100
// megapixels takes a dozen bytes. But from the same zeros, after a thousand
// bytes that set its statistics, it can decode blocks full of large
// coefficients from every block of a 10000 x 10000 frame: seconds of work,
// where the flat picture takes a tenth of one. And a progressive file can
// make each of its 100 scans a pass over a buffer the memory budget gives
// for free. So a decode gets the work of a pass over every block of the
// largest picture without paying (a pass over a block weighs 8 units: about
// what its transform and output, or a progressive scan's visit, cost against
// the decision for a coefficient), and beyond that WorkPerScanByte units for
// each byte of its scans. The files libjpeg writes, Huffman or arithmetic,
// sequential or progressive (its own progressions), grey, colour or CMYK,
// flat or photographic, of up to 100 megapixels, take at most about 300
// units a byte; those crafted to decode from zeros take 70,000 and more.
constexpr std::int64_t BlockPassWork = 8;
constexpr std::int64_t FreeWork = BlockPassWork * 8'000'000;
constexpr std::int64_t WorkPerScanByte = 2000;

using DecodeMcu = boolean (*)(j_decompress_ptr, JBLOCKROW*);

// The band of coefficients a scan decodes into each block, and how.
struct Band {
    int first, last;  // places in the order a scan codes them, AC only
    int dropped;      // low bits a first scan leaves out (Al)
    bool firstScan;   // else a refinement, which adds a bit to each coefficient that has a value
};

// A progressive scan decodes the band its header gives (libjpeg refuses a
// header out of bounds). A sequential decode makes every coefficient of the
// block, whatever its scan header says.
Band bandOf(const jpeg_decompress_struct& cinfo)
{
    if (!cinfo.progressive_mode)
        return {1, DCTSIZE2 - 1, 0, true};
    return {std::max(cinfo.Ss, 1), std::min(cinfo.Se, DCTSIZE2 - 1), cinfo.Al, cinfo.Ah == 0};
}

// The work of decoding one block of a scan (see WorkPerScanByte): the pass
// over it, then, within the band of AC coefficients, each position up to the
// last non-zero one and each bit of the non-zero values a first scan gives
// them; roughly the decisions the arithmetic decoder takes, each of which a
// Huffman code pays at least a bit for. A refinement scan pays for positions
// alone.
std::int64_t blockWork(const JCOEF* block, const Band& band)
{
    // Each coefficient's place in the order a scan codes them.
    static const std::array<std::uint8_t, DCTSIZE2> places = [] {
        std::array<std::uint8_t, DCTSIZE2> inverse{};
        for (int k = 0; k < DCTSIZE2; ++k)
            inverse[size_t(jpeg_natural_order[k])] = std::uint8_t(k);
        return inverse;
    }();
    std::int64_t bits = 0;
    int reached = band.first - 1;
    // Most of a decoded block is zero: four coefficients are looked at one by
    // one only where they are not all zero.
    for (int i = 0; i < DCTSIZE2; i += 4) {
        std::uint64_t four;
        std::memcpy(&four, block + i, sizeof four);
        if (four == 0)
            continue;
        for (int j = i; j < i + 4; ++j) {
            const int value = block[j];
            const int k = places[size_t(j)];
            if (value == 0 || k < band.first || k > band.last)
                continue;
            reached = std::max(reached, k);
            if (band.firstScan)
                bits += std::bit_width(unsigned(std::abs(value)) >> band.dropped);
        }
    }
    return BlockPassWork + bits + (reached - band.first + 1);
}

// Whether the decode may come to more work than it gets for free. A
// sequential file whose one scan holds every component is read in that scan
// alone (libjpeg refuses a second), so its work is at most its blocks full of
// the largest coefficients: for pictures of a few megapixels, most covers,
// that fits the free work, and counting it would only slow every such decode.
bool mayOutrunFreeWork(j_decompress_ptr cinfo)
{
    if (jpeg_has_multiple_scans(cinfo) || cinfo->MCUs_per_row == 0)
        return true;
    constexpr std::int64_t LargestCoefficientBits = 16;
    constexpr std::int64_t MostBlockWork = BlockPassWork + (DCTSIZE2 - 1) * (1 + LargestCoefficientBits);
    const std::int64_t blocks = std::int64_t(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan * cinfo->blocks_in_MCU;
    return blocks * MostBlockWork > FreeWork;
}

}  // namespace

TJpegWorkCount::TJpegWorkCount(std::int64_t scanBytes, Refusal refuse) : scanBytes_(scanBytes), refuse_(refuse) {}

void TJpegWorkCount::InstallCountingHook(j_decompress_ptr cinfo)
{
    // libjpeg sets the entropy decoder's function afresh for each scan, so the
    // count goes in again whenever it is not in place.
    if (cinfo->entropy && cinfo->entropy->decode_mcu != CountMcu && mayOutrunFreeWork(cinfo)) {
        decodeMcu_ = cinfo->entropy->decode_mcu;
        cinfo->entropy->decode_mcu = CountMcu;
    }
}

void TJpegWorkCount::TakeBack(std::int64_t bytes) { scanBytes_ -= bytes; }

std::int64_t TJpegWorkCount::Paid() const { return FreeWork + WorkPerScanByte * std::max<std::int64_t>(scanBytes_, 0); }

// libjpeg's decoding of an MCU, then its work counted and checked against the
// bytes that paid for it.
boolean TJpegWorkCount::CountMcu(j_decompress_ptr cinfo, JBLOCKROW* blocks)
{
    TJpegWorkCount& count = *static_cast<TJpegWorkCount*>(cinfo->client_data);
    const boolean decoded = count.decodeMcu_(cinfo, blocks);
    if (decoded) {
        const Band band = bandOf(*cinfo);
        for (int b = 0; b < cinfo->blocks_in_MCU; ++b)
            count.work_ += blockWork(blocks[b][0], band);
    }
    if (count.work_ > count.Paid())
        count.refuse_(reinterpret_cast<j_common_ptr>(cinfo), "JPEG file claims more decoding than its data can hold");
    return decoded;
}
