// Hostile and extreme covers of the kinds cheap checks have missed before,
// for the tests and the fuzz harnesses' seeds: each is built from its
// description, small where its bytes can be, and fixed code takes each in
// bounded time and memory, the same way every time.
#pragma once

#include "pictures/JpegBytes.h"
#include "pictures/PictureBytes.h"

// A GIF whose first frame is smaller than its screen and has a colour table
// of its own (13 x 7 screen, 6 x 4 frame at 3,2), with a transparent index
// when transparent is set.
TBytes SmallFrameLocalTableGif(bool transparent);

// A GIF of 9 x 15 screen whose first frame, 9 x 7 at 0,8 with 8 colours of
// its own, has the LZW minimum code size 1 and the data of 63 pixels if every
// code had 2 bits: the clear code, then zero bits.
TBytes ClearThenZeroBitsGif();

// A GIF whose first frame, 6 x 3 at 2,2 of a 10 x 8 screen, is interlaced and
// has a colour table of its own and a transparent index.
TBytes InterlacedThreeRowsGif();

// A GIF of one colour of the size whose first byte is not its signature's.
TBytes GifWithoutSignature(int width, int height);

// A GIF of 65535 x 1525 screen whose one frame is 100 x 1000.
TBytes WideScreenSmallFrameGif();

// A GIF of 65535 x 1525 screen whose first frame, 1 x 0 pixels, holds a clear
// code and the end code; after them, 36,600 bytes of data sub-blocks (enough
// to fill the screen at LZW's densest) follow, in a second frame of 8 x 8
// pixels or, when afterEndCode is set, among the first frame's own blocks
// after its end code.
TBytes ZeroRowFrameAndDataGif(bool afterEndCode);

// A GIF of 10000 x 10000 screen whose first frame, 1 x 0 pixels, holds
// 36,700 clear codes of 8 bits (minimum code size 7), then the end code.
TBytes ClearCodesGif();

// A valid PNG whose chunk before its data claims 0x7ffffff0 bytes.
TBytes PngHugeChunkBeforeData();

// A valid PNG with a text chunk after its data claiming about 1.7 GB.
TBytes PngHugeChunkAfterData();

// A progressive JPEG of 10000 x 10000 with components components (3 or 4)
// and scans scans, each an AC-only scan of one component made of nothing but
// end-of-block runs; there is no DC scan.
TBytes EndOfBlockRunsJpeg(int components, int scans);

// A valid 8-bit RLE bitmap of the size, in runs of one colour: of extreme
// width, few bytes hold a picture whose rows cost the resampler far more
// than its decode.
TBytes LongRunBitmap(int width, int height);

// Arithmetic-coded JPEGs whose few bytes claim work or memory they cannot pay
// for: past a scan's data the decoder reads zeros, which decode as more
// picture. A flat grey picture of 99 scans claiming 5600 x 5600; a sequential
// YCCK picture (Adobe marker) of 40 x 40 pixels of noise claiming 10000 x
// 10000; a flat grey one of 64 x 64 pixels in libjpeg's progression claiming
// side x side (at 6000, 72 MB of coefficients), and that one claiming 6000 x
// 6000 behind 100 KB of APP blocks.
TBytes ManyScanArithmeticJpeg();
TBytes YcckArithmeticJpegClaimingMore();
TBytes FlatProgressiveArithmeticJpegClaiming(int side);
TBytes PaddedArithmeticJpegClaimingMore();

// A flat grey picture (0xAA) of 10000 x 10000, sequential and arithmetic-coded
// as libjpeg writes it: about a dozen bytes of data, cheap to decode.
TBytes FlatArithmeticJpeg100Megapixels();

// A valid grey JPEG of side x side pixels of smooth shades in 99 progressive
// scans (TJpegLayout::Scans): its decode takes many passes over its blocks.
TBytes ManyScanGreyJpeg(int side);

// A valid progressive JPEG of its DC coefficients alone (one scan, every
// component), of a test card of width x height.
TBytes DcOnlyJpeg(int width, int height, TJpegColours colours);
