// Writes the fuzz harnesses' seeds into the folder named by its argument: for
// each kind of cover an import stores, valid pictures of every layout its
// decoder reads, small and medium, and the hostile and extreme covers of
// tests/pictures/FaultPictures.h. Each seed is a harness input: the kind's byte, then the file
// (see CoverRoad.h).
#include "pictures/BitmapBytes.h"
#include "pictures/FaultPictures.h"
#include "pictures/GifBytes.h"
#include "pictures/JpegBytes.h"
#include "pictures/PngBytes.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The picture control's ImageType codes.
enum TKind : std::uint8_t { Bitmap = 0, Gif = 1, Jpeg = 2, Png = 3 };

// Owns the output folder and writes each seed into it. Every file is the kind's byte followed by
// the picture's bytes, which is the layout a harness input has.
class SeedFolder {
public:
    explicit SeedFolder(std::filesystem::path folder) : folder_(std::move(folder))
    {
        // The folder and any missing parents are made before the first write. The overload without
        // an error code throws if it cannot make them, so the program stops there.
        std::filesystem::create_directories(folder_);
    }
    void Write(const std::string& name, TKind kind, const TBytes& bytes)
    {
        // Opening in binary mode keeps the bytes untranslated. Truncation means a rerun into the
        // same folder replaces old seeds of the same name instead of appending to them.
        std::ofstream file(folder_ / name, std::ios::binary | std::ios::trunc);
        // The kind byte goes first because a harness reads the first byte as the kind and the rest
        // as the file.
        file.put(char(kind));
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A stream's failure state is sticky, so this one check catches a failed open, put or
        // write. Any of them ends the whole run with exit code 1.
        if (!file) {
            std::fprintf(stderr, "seed_maker: cannot write %s\n", (folder_ / name).c_str());
            std::exit(1);
        }
        // Counts successful writes, not distinct files: a name written twice would be counted
        // twice but leave one file.
        ++count_;
    }
    int Count() const { return count_; }

private:
    std::filesystem::path folder_;
    int count_ = 0;
};

// Gives the size part of a seed name, for example 37 and 23 give "37x23".
std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void WriteBitmaps(SeedFolder& seeds)
{
    // Each case gives a name, the test card's width, height and number of colours, and the layout
    // the bitmap is written in.
    struct Case {
        const char* name;
        int width, height, colours;
        TBitmapLayout layout;
    };
    using C = TBitmapCompression;
    // The first numbers of each layout are the header sizes of the BMP standard's headers (40, the
    // 12 of "core", 108 of "v4" and 124 of "v5"), then bits per pixel, compression and the
    // top-down flag. Small cases come first, then one-pixel and medium ones, and the size suffix
    // keeps repeated names apart.
    const Case cases[] = {
        {"1bit", 7, 5, 2, {40, 1, C::None, false}},
        {"1bit-core", 33, 17, 2, {12, 1, C::None, false}},
        {"4bit", 13, 9, 16, {40, 4, C::None, false}},
        {"4bit-rle4", 37, 23, 16, {40, 4, C::Rle4, false}},
        {"8bit", 21, 11, 200, {40, 8, C::None, false}},
        {"8bit-core", 21, 11, 200, {12, 8, C::None, false}},
        {"8bit-rle8", 57, 31, 40, {40, 8, C::Rle8, false}},
        {"8bit-topdown", 19, 7, 100, {40, 8, C::None, true}},
        {"16bit-555", 15, 9, 50, {40, 16, C::None, false}},
        {"16bit-565-bitfields", 15, 9, 50, {40, 16, C::BitFields, false}},
        {"24bit", 9, 7, 60, {40, 24, C::None, false}},
        {"24bit-core", 9, 7, 60, {12, 24, C::None, false}},
        {"24bit-v4", 10, 6, 60, {108, 24, C::None, false}},
        {"32bit", 11, 5, 60, {40, 32, C::None, false}},
        {"32bit-v5-alpha", 11, 5, 60, {124, 32, C::BitFields, false}},
        {"1bit", 1, 1, 2, {40, 1, C::None, false}},
        {"24bit", 200, 150, 256, {40, 24, C::None, false}},
        {"8bit-rle8", 420, 300, 256, {40, 8, C::Rle8, false}},
        {"4bit-rle4", 300, 210, 16, {40, 4, C::Rle4, false}},
        {"1bit", 640, 480, 2, {40, 1, C::None, false}},
    };
    // Names come out as "bmp-<name>-<width>x<height>", for example "bmp-4bit-rle4-37x23".
    for (const Case& c : cases)
        seeds.Write(std::string("bmp-") + c.name + "-" + Size(c.width, c.height), Bitmap,
                    BitmapFile(TestCard(c.width, c.height, c.colours), c.layout));
}

void WriteGifs(SeedFolder& seeds)
{
    // Only the position and picture are set here. Each caller turns on table, interlace,
    // transparency or code size itself, and the other fields keep their defaults.
    auto frame = [](int left, int top, int width, int height, int colours) {
        TGifFrame f;
        f.Left = left;
        f.Top = top;
        f.Picture = TestCard(width, height, colours);
        return f;
    };
    const TGifFrame plain = frame(0, 0, 8, 6, 4);
    // The global table is the frame's own palette, so the frame needs no table of its own.
    seeds.Write("gif-global-8x6", Gif, GifFile(8, 6, plain.Picture.Palette, {plain}));
    seeds.Write("gif-global-1x1", Gif, GifFile(1, 1, {0xFF000000, 0xFFFFFFFF}, {frame(0, 0, 1, 1, 2)}));

    TGifFrame local = frame(0, 0, 9, 7, 5);
    local.LocalTable = true;
    // The global table is empty, so the frame's local table is the only source of colours.
    seeds.Write("gif-local-9x7", Gif, GifFile(9, 7, {}, {local}));
    // Two global colours sit beside the frame's five local ones. Under GIF rules the frame's own
    // table applies, so these two should not show.
    seeds.Write("gif-global-and-local-9x7", Gif, GifFile(9, 7, {0xFF102030, 0xFF405060}, {local}));

    TGifFrame interlaced = frame(0, 0, 17, 19, 16);
    interlaced.Interlaced = true;
    seeds.Write("gif-interlaced-17x19", Gif, GifFile(17, 19, interlaced.Picture.Palette, {interlaced}));

    TGifFrame transparent = frame(0, 0, 12, 8, 6);
    transparent.Transparent = 2;
    seeds.Write("gif-transparent-12x8", Gif, GifFile(12, 8, transparent.Picture.Palette, {transparent}));

    const TGifFrame small = frame(5, 5, 20, 10, 8);
    // The 20 x 10 frame at 5,5 covers only 5..25 by 5..15 of the 40 x 30 screen, leaving the rest
    // of the screen unpainted.
    seeds.Write("gif-small-first-frame-40x30", Gif, GifFile(40, 30, small.Picture.Palette, {small}));
    // The same frame with a screen of 0 x 0, so any size used must come from the frame.
    seeds.Write("gif-no-screen-size-20x10", Gif, GifFile(0, 0, small.Picture.Palette, {small}));

    TGifFrame second = frame(2, 3, 10, 10, 8);
    second.LocalTable = true;
    second.Transparent = 0;
    // The second frame, at 2,3 with a local table and transparent index 0, is drawn over a
    // full-screen first frame that uses the global four colours.
    seeds.Write("gif-two-frames-16x16", Gif, GifFile(16, 16, plain.Picture.Palette, {frame(0, 0, 16, 16, 4), second}));

    // Every minimum code size the decoder takes, on a frame with a table of
    // its own smaller than its screen, where a pixel it leaves unwritten shows.
    for (int size = 1; size <= 11; ++size) {
        // Colours double with the code size up to 256: size 1 gives 2, size 8 gives 256, and sizes
        // 9 to 11 stay at 256. The one-colour global table leaves the screen's uncovered pixels a
        // single known colour.
        TGifFrame sized = frame(2, 3, 12, 9, 1 << std::min(size, 8));
        sized.LocalTable = true;
        sized.MinimumCodeSize = size;
        seeds.Write("gif-minimum-code-size-" + std::to_string(size), Gif, GifFile(20, 16, {0xFF000080}, {sized}));
    }

    const TGifFrame medium = frame(0, 0, 200, 150, 256);
    seeds.Write("gif-global-200x150", Gif, GifFile(200, 150, medium.Picture.Palette, {medium}));
    TGifFrame mediumInterlaced = frame(0, 0, 160, 240, 64);
    mediumInterlaced.Interlaced = true;
    mediumInterlaced.LocalTable = true;
    seeds.Write("gif-local-interlaced-160x240", Gif, GifFile(160, 240, {}, {mediumInterlaced}));
}

void WritePngs(SeedFolder& seeds)
{
    // Each case gives a name, the test card's size and colours, and the PNG layout.
    struct Case {
        const char* name;
        int width, height, colours;
        TPngLayout layout;
    };
    // The first layout field is the PNG standard's colour type (0 grey, 2 RGB, 3 palette, 4 grey
    // with alpha, 6 RGBA), the second the bit depth and the third interlacing. The fourth is set
    // only on the palette cases of 2 bits and more.
    const Case cases[] = {
        {"grey1", 11, 7, 2, {0, 1, false, false}},
        {"grey2", 11, 7, 4, {0, 2, false, false}},
        {"grey4", 11, 7, 16, {0, 4, false, false}},
        {"grey8", 11, 7, 60, {0, 8, false, false}},
        {"grey16", 11, 7, 60, {0, 16, false, false}},
        {"rgb8", 13, 9, 60, {2, 8, false, false}},
        {"rgb16", 13, 9, 60, {2, 16, false, false}},
        {"palette1", 9, 9, 2, {3, 1, false, false}},
        {"palette2", 9, 9, 4, {3, 2, false, true}},
        {"palette4", 9, 9, 16, {3, 4, false, true}},
        {"palette8", 9, 9, 200, {3, 8, false, true}},
        {"grey-alpha8", 10, 6, 30, {4, 8, false, false}},
        {"grey-alpha16", 10, 6, 30, {4, 16, false, false}},
        {"rgba8", 10, 6, 30, {6, 8, false, false}},
        {"rgba16", 10, 6, 30, {6, 16, false, false}},
        {"rgba8-interlaced", 19, 17, 30, {6, 8, true, false}},
        {"palette4-interlaced", 19, 17, 16, {3, 4, true, true}},
        {"grey16-interlaced", 19, 17, 60, {0, 16, true, false}},
        {"rgb8-interlaced", 3, 2, 6, {2, 8, true, false}},
        {"rgb8", 1, 1, 1, {2, 8, false, false}},
        {"rgb8", 256, 192, 256, {2, 8, false, false}},
        {"rgba16-interlaced", 150, 200, 100, {6, 16, true, false}},
        {"palette8", 300, 200, 256, {3, 8, false, true}},
    };
    for (const Case& c : cases)
        seeds.Write(std::string("png-") + c.name + "-" + Size(c.width, c.height), Png,
                    PngFile(TestCard(c.width, c.height, c.colours), c.layout));
}

void WriteJpegs(SeedFolder& seeds)
{
    // Each case gives a name, the picture size and the JPEG layout. The same test card of 256
    // colours is used for every case.
    struct Case {
        const char* name;
        int width, height;
        TJpegLayout layout;
    };
    using J = TJpegColours;
    // Going by the names, the flags mark progressive, arithmetic and optimised coding, then a
    // restart setting, the horizontal and vertical sampling factors (2,2 for 4:2:0, 2,1 for 4:2:2,
    // 1,1 for 4:4:4) and a last value of 50 to 90.
    const Case cases[] = {
        {"baseline-420", 17, 13, {J::Rgb, false, false, false, 0, 2, 2, 75}},
        {"baseline-444", 17, 13, {J::Rgb, false, false, false, 0, 1, 1, 90}},
        {"baseline-422", 17, 13, {J::Rgb, false, false, false, 0, 2, 1, 75}},
        {"baseline-optimised-restarts", 40, 24, {J::Rgb, false, false, true, 1, 2, 2, 75}},
        {"arithmetic", 24, 16, {J::Rgb, false, true, false, 0, 2, 2, 75}},
        {"arithmetic-progressive", 24, 16, {J::Rgb, true, true, false, 0, 2, 2, 75}},
        {"progressive", 33, 21, {J::Rgb, true, false, false, 0, 2, 2, 75}},
        {"grey", 15, 11, {J::Grey, false, false, false, 0, 1, 1, 75}},
        {"grey-progressive", 15, 11, {J::Grey, true, false, false, 0, 1, 1, 75}},
        {"cmyk", 14, 10, {J::Cmyk, false, false, false, 0, 1, 1, 75}},
        {"cmyk-progressive", 14, 10, {J::Cmyk, true, false, false, 0, 1, 1, 75}},
        {"ycck", 14, 10, {J::Ycck, false, false, false, 0, 2, 2, 75}},
        {"baseline-420", 1, 1, {J::Rgb, false, false, false, 0, 2, 2, 75}},
        {"baseline-420", 320, 240, {J::Rgb, false, false, false, 0, 2, 2, 85}},
        {"progressive", 300, 450, {J::Rgb, true, false, false, 0, 2, 2, 85}},
        {"cmyk-progressive", 240, 320, {J::Cmyk, true, false, false, 0, 1, 1, 75}},
        {"grey", 1000, 1500, {J::Grey, false, false, true, 0, 1, 1, 50}},
        {"progressive", 1600, 1200, {J::Rgb, true, false, false, 0, 2, 2, 50}},
    };
    for (const Case& c : cases)
        seeds.Write(std::string("jpeg-") + c.name + "-" + Size(c.width, c.height), Jpeg,
                    JpegFile(TestCard(c.width, c.height, 256), c.layout));
}

// A 10 x 10 PNG with chunks of text that libpng inflates, 20 of 7.9 MB each
// before its data or after them.
TBytes PngWithInflatingText(const char* type, const char* before)
{
    // Twenty copies of one chunk make about 158 MB of text claimed by a 10 x 10 picture.
    const TBytes chunk = PngCompressedTextChunk(type, 7'900'000);
    TBytes chunks;
    for (int i = 0; i < 20; ++i)
        Append(chunks, chunk);
    // The chunks go before the chunk type named by `before`: "IDAT" puts them ahead of the data,
    // "IEND" after it.
    return PngWithChunksBefore(PngFile(TestCard(10, 10, 5), TPngLayout{}), before, chunks);
}

// A GIF of 10000 x 10000 screen whose one frame is 1 x 1, and a 37 KB block
// of the extension's label after it.
TBytes SmallFrameAndLargeExtensionGif(std::uint8_t label)
{
    TBytes gif = GifScreen(10000, 10000, {0xFF336699, 0xFF000000}, 1);
    Append(gif, GifImageDescriptor(0, 0, 1, 1, {}, false));
    Append(gif, GifImageData({0}, 2));
    // The extension block is 37,000 bytes of 'c', written after the frame and before the trailer,
    // so a decoder reaches it only once the frame is done.
    Append(gif, GifExtension(label, TBytes(37'000, 'c')));
    gif.push_back(GifTrailer);
    return gif;
}

// A GIF of 10000 x 10000 screen whose first frame, width x height at left,0,
// holds 36,600 literal codes of 8 bits, a pixel each.
TBytes LiteralCodesGif(int left, int width, int height)
{
    // The frame's pixel count is the caller's choice. With 200 x 183 it is exactly the 36,600
    // codes, while with 1 x 1 nearly all of them run past the frame.
    TBytes gif = GifScreen(10000, 10000, {0xFF336699, 0xFF000000}, 1);
    Append(gif, GifImageDescriptor(left, 0, width, height, {}, false));
    Append(gif, GifLiteralImageData(36'600));
    gif.push_back(GifTrailer);
    return gif;
}

void WriteFaults(SeedFolder& seeds)
{
    // The same inflating text goes ahead of the image data in one seed and after it in the other.
    seeds.Write("fault-png-ztxt-before-data", Png, PngWithInflatingText("zTXt", "IDAT"));
    seeds.Write("fault-png-itxt-after-data", Png, PngWithInflatingText("iTXt", "IEND"));
    seeds.Write("fault-gif-10000x10000-screen-1x1-frame-comment", Gif, SmallFrameAndLargeExtensionGif(0xFE));
    seeds.Write("fault-gif-10000x10000-screen-1x1-frame-application", Gif, SmallFrameAndLargeExtensionGif(0xFF));
    // 50,000,000 pixels in one row, written in runs of a single colour, so the file stays small.
    seeds.Write("fault-bmp-rle8-50000000x1", Bitmap, LongRunBitmap(50'000'000, 1));
    seeds.Write("fault-gif-small-frame-local-table", Gif, SmallFrameLocalTableGif(false));
    seeds.Write("fault-gif-small-frame-local-table-transparent", Gif, SmallFrameLocalTableGif(true));
    seeds.Write("fault-gif-65535x1525-screen-100x1000-frame", Gif, WideScreenSmallFrameGif());
    seeds.Write("fault-gif-65535x1525-screen-zero-row-frame-data-in-second-frame", Gif, ZeroRowFrameAndDataGif(false));
    seeds.Write("fault-gif-65535x1525-screen-zero-row-frame-data-after-end-code", Gif, ZeroRowFrameAndDataGif(true));
    seeds.Write("fault-gif-10000x10000-screen-1x0-frame-clear-codes", Gif, ClearCodesGif());
    seeds.Write("fault-gif-10000x10000-screen-1x1-frame-codes-past-it", Gif, LiteralCodesGif(0, 1, 1));
    // With left at 10000 the 200 x 183 frame begins at the screen's right edge and lies wholly
    // outside it.
    seeds.Write("fault-gif-10000x10000-screen-frame-right-of-it", Gif, LiteralCodesGif(10000, 200, 183));
    seeds.Write("fault-gif-minimum-code-size-1-clear-then-zero-bits", Gif, ClearThenZeroBitsGif());
    seeds.Write("fault-gif-interlaced-three-rows-transparent", Gif, InterlacedThreeRowsGif());
    seeds.Write("fault-png-huge-chunk-before-data", Png, PngHugeChunkBeforeData());
    seeds.Write("fault-png-huge-chunk-after-data", Png, PngHugeChunkAfterData());
    seeds.Write("fault-jpeg-eob-runs-cmyk", Jpeg, EndOfBlockRunsJpeg(4, 4));
    seeds.Write("fault-jpeg-eob-runs-rgb", Jpeg, EndOfBlockRunsJpeg(3, 3));
    // The two seeds differ only by one scan: 100 against 101.
    seeds.Write("fault-jpeg-eob-runs-100-scans", Jpeg, EndOfBlockRunsJpeg(4, 100));
    seeds.Write("fault-jpeg-eob-runs-101-scans", Jpeg, EndOfBlockRunsJpeg(4, 101));
    seeds.Write("fault-bmp-rle8-10000000x3", Bitmap, LongRunBitmap(10'000'000, 3));
    seeds.Write("fault-jpeg-arithmetic-99-scans-5600x5600", Jpeg, ManyScanArithmeticJpeg());
    seeds.Write("fault-jpeg-arithmetic-ycck-claiming-10000x10000", Jpeg, YcckArithmeticJpegClaimingMore());
    seeds.Write("fault-jpeg-arithmetic-padded-claiming-6000x6000", Jpeg, PaddedArithmeticJpegClaimingMore());
    seeds.Write("jpeg-arithmetic-flat-10000x10000", Jpeg, FlatArithmeticJpeg100Megapixels());
    // a sequential decode makes every coefficient, whatever its scan header says
    seeds.Write("fault-jpeg-arithmetic-ycck-claiming-10000x10000-se-0", Jpeg,
                JpegWithFirstScanBand(YcckArithmeticJpegClaimingMore(), 0, 0, 0, 0));
    // The band is 0..63 and the last field is 13, changing only the first scan's header of the
    // same file.
    seeds.Write("fault-jpeg-arithmetic-ycck-claiming-10000x10000-al-13", Jpeg,
                JpegWithFirstScanBand(YcckArithmeticJpegClaimingMore(), 0, 63, 0, 13));
    // stray bytes between header segments, which pay for nothing and cost nothing
    const TBytes manyScans = ManyScanGreyJpeg(96);
    // As many zero bytes as the whole file holds go after its first segment, so the seed is about
    // twice the size of the plain file.
    seeds.Write("jpeg-99-scans-stray-zeros-after-app0-96x96", Jpeg,
                JpegWithZerosAfterFirstSegment(manyScans, manyScans.size()));
    // progressive files of their DC coefficients alone
    seeds.Write("jpeg-progressive-dc-only-rgb-64x48", Jpeg, DcOnlyJpeg(64, 48, TJpegColours::Rgb));
    seeds.Write("jpeg-progressive-dc-only-grey-1000x1000", Jpeg, DcOnlyJpeg(1000, 1000, TJpegColours::Grey));
    // coding processes libjpeg refuses: lossless, hierarchical, and the reserved JPG marker
    for (const std::uint8_t frame : {0xC3, 0xC5, 0xC8, 0xCB})
        seeds.Write("fault-jpeg-sof-" + std::to_string(frame - 0xC0), Jpeg,
                    JpegWithFrameMarker(JpegFile(TestCard(16, 16, 16), TJpegLayout{}), frame));
    seeds.Write("fault-gif-no-signature-300x200", Gif, GifWithoutSignature(300, 200));
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the folder, is taken; anything else prints the usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_maker FOLDER\n");
        return 2;
    }
    // The folder is made here, before any picture is built.
    SeedFolder seeds(argv[1]);
    // Every group prefixes its names with its kind or with "fault-", so no group overwrites
    // another's seeds.
    WriteBitmaps(seeds);
    WriteGifs(seeds);
    WritePngs(seeds);
    WriteJpegs(seeds);
    WriteFaults(seeds);
    // The count printed is the number of writes, which equals the files written as long as no name
    // repeats.
    std::printf("seed_maker: %d seeds in %s\n", seeds.Count(), argv[1]);
    return 0;
}
