// Hostile and extreme covers of the kinds cheap checks have missed before,
// for the fuzz harnesses' seeds: each is built from its description, small
// where its bytes can be, and a run on fixed code should take each in bounded
// time and memory, the same way every time.
#pragma once

#include "pictures/BitmapBytes.h"
#include "pictures/GifBytes.h"
#include "pictures/JpegBytes.h"
#include "pictures/PngBytes.h"

// A GIF whose first frame is smaller than its screen and has a colour table
// of its own (13 x 7 screen, 6 x 4 frame at 3,2), with a transparent index
// when transparent is set.
TBytes SmallFrameLocalTableGif(bool transparent);

// A GIF of 65535 x 1525 screen whose one frame is 100 x 1000.
TBytes WideScreenSmallFrameGif();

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
// picture. A grey picture of 99 scans claiming 5600 x 5600; a sequential YCCK
// picture (Adobe marker) of 40 x 40 pixels of noise claiming 10000 x 10000; a
// progressive grey one claiming 6000 x 6000 (72 MB of coefficients) behind
// 100 KB of APP blocks.
TBytes ManyScanArithmeticJpeg();
TBytes YcckArithmeticJpegClaimingMore();
TBytes PaddedArithmeticJpegClaimingMore();

// A flat grey picture of 10000 x 10000, sequential and arithmetic-coded as
// libjpeg writes it: about a dozen bytes of data, cheap to decode.
TBytes FlatArithmeticJpeg100Megapixels();
