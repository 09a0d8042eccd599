// GIF files: whole ones of the frames given, and the blocks they are made of
// for files laid out as a test needs.
#pragma once

#include "pictures/PictureBytes.h"

#include <cstddef>
#include <utility>
#include <vector>

struct TGifFrame {
    int Left = 0;
    int Top = 0;
    TIndexedPicture Picture;
    bool LocalTable = false;  // the frame's palette as its own table
    bool Interlaced = false;
    int Transparent = -1;  // a transparent index in a graphic control extension
    int MinimumCodeSize = 0;  // of the LZW codes; 0: the palette's depth, at least 2
};

// A GIF89a of the screen size and frames, with a global colour table unless
// globalTable is empty (its background is entry 0).
TBytes GifFile(int screenWidth, int screenHeight, const std::vector<std::uint32_t>& globalTable,
               const std::vector<TGifFrame>& frames);

// The bits of a colour index into a table of the entries: 2^bits >= entries,
// at least 1.
int GifTableBits(std::size_t entries);

// The signature and the logical screen, with the global colour table unless
// it is empty (padded with black to 2^GifTableBits entries).
TBytes GifScreen(int width, int height, const std::vector<std::uint32_t>& globalTable, int background);

// A graphic control extension of the disposal method and delay, with the
// transparent index unless it is negative.
TBytes GifGraphicControl(int disposal, int delay, int transparent);

// An extension of the label (0xFE a comment, 0xFF an application block)
// holding the data, in sub-blocks of up to 255 bytes.
TBytes GifExtension(std::uint8_t label, const TBytes& data);

// An image descriptor with the local colour table unless it is empty.
TBytes GifImageDescriptor(int left, int top, int width, int height, const std::vector<std::uint32_t>& localTable,
                          bool interlaced);

// The image data of the indexes compressed as real encoders do: codes widen
// up to 12 bits, and the table is cleared when it is full. A code widens once
// the decoder has added the entry that fills its width. Qt's reader adds no
// entry for the first code after a clear, so with a minimum code size of 1 it
// reads the second at 2 bits, too narrow for an entry: that code is one pixel.
TBytes GifImageData(const std::vector<std::uint8_t>& indexes, int minimumCodeSize);

// The image data of pixels pixels of index 0 without compression: a minimum
// code size of 7 makes every code 8 bits (clear 128, end 129), and a clear
// every 100 pixels keeps them at 8 bits.
TBytes GifLiteralImageData(std::size_t pixels);

// The image data of the LZW codes given as they are, each of its width: the
// minimum code size, then the codes in sub-blocks.
TBytes GifCodeData(int minimumCodeSize, const std::vector<std::pair<int, int>>& codes);

constexpr std::uint8_t GifTrailer = 0x3B;
