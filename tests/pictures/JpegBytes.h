// JPEG files: pictures encoded by libjpeg in the layouts a cover may come in,
// and progressive files written byte by byte as crafted ones are.
#pragma once

#include "pictures/PictureBytes.h"

#include <cstddef>
#include <functional>

enum class TJpegColours { Rgb, Grey, Cmyk, Ycck };

// One scan of a progressive JPEG: a component (from 0) and its band of
// coefficients (Ss..Se) with the successive approximation bits (Ah, Al).
struct TJpegScan {
    int Component, Ss, Se, Ah, Al;
};

struct TJpegLayout {
    TJpegColours Colours = TJpegColours::Rgb;
    bool Progressive = false;
    bool Arithmetic = false;
    bool OptimisedHuffman = false;
    int RestartRows = 0;
    int HorizontalSampling = 2;  // of the luminance; 1 for 4:4:4
    int VerticalSampling = 2;
    int Quality = 75;
    // Progressive only: 0 for libjpeg's own progression, else this many scans:
    // the DC coefficients, then each AC coefficient of each component in a scan
    // of its own but for its last bit, then those last bits.
    int Scans = 0;
    // Progressive only, in place of Scans: these scans (Component -1: every
    // component, in a scan of DC coefficients).
    std::vector<TJpegScan> Script = {};
};

// Colour (and grey) is written as its channels, inks inverted, as Adobe's
// programs store them, the black taking what the others share.
TBytes JpegFile(const TIndexedPicture& picture, const TJpegLayout& layout);
// The same of a picture of any colours: colourAt gives the pixel at x, y
// (0xAARRGGBB), row by row.
using TColourAt = std::function<std::uint32_t(int x, int y)>;
TBytes JpegFile(int width, int height, const TColourAt& colourAt, const TJpegLayout& layout);

// The file with its frame header (any SOFn) claiming the size.
TBytes JpegClaimingSize(TBytes jpeg, int width, int height);

// The file with its frame header's marker (SOFn) set to marker.
TBytes JpegWithFrameMarker(TBytes jpeg, std::uint8_t marker);

// The file with its first scan header's band (Ss, Se) and successive
// approximation bits (Ah, Al) set as given.
TBytes JpegWithFirstScanBand(TBytes jpeg, int ss, int se, int ah, int al);

// A marker segment: the marker, the length, the data.
TBytes JpegSegment(std::uint8_t marker, const TBytes& data);

// The file with APP1 blocks of padding, bytes bytes of data in all, right
// after its SOI marker, where the decoder skips them.
TBytes JpegWithAppBlocks(const TBytes& jpeg, std::size_t bytes);

// The file with count zero bytes after the segment that follows SOI (a
// file libjpeg writes: APP0): stray bytes, which decoders skip.
TBytes JpegWithZerosAfterFirstSegment(const TBytes& jpeg, std::size_t count);


// A progressive JPEG written byte by byte: every component at full
// resolution, every coefficient zero (a grey picture), each scan of one
// component. A DC scan gives each block the one-bit code of "no change" (a
// refinement its one raw bit), or holds a single byte where dcScansCut is
// set; an AC scan, first or refining, is runs of end-of-block codes over all
// the blocks, a few bytes for any size.
TBytes CraftedProgressiveJpeg(int width, int height, int components, const std::vector<TJpegScan>& scans,
                              bool dcScansCut = false);
