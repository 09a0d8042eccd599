#include "support/GifFile.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <vector>

namespace {

void AppendWord(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// Appends codes of varying width, least significant bit first, and cuts
// them into the data sub-blocks that follow an image descriptor.
class CodeWriter {
public:
    void Write(int code, int width)
    {
        buffer_ |= quint32(code) << bits_;
        bits_ += width;
        for (; bits_ >= 8; bits_ -= 8, buffer_ >>= 8)
            bytes_.append(char(buffer_ & 0xFF));
    }
    void AppendBlocksTo(QByteArray& gif)
    {
        if (bits_ > 0)
            bytes_.append(char(buffer_ & 0xFF));
        for (qsizetype at = 0; at < bytes_.size(); at += 255) {
            const QByteArray block = bytes_.mid(at, 255);
            gif.append(char(block.size()));
            gif.append(block);
        }
        gif.append(char(0));
    }

private:
    QByteArray bytes_;
    quint32 buffer_ = 0;
    int bits_ = 0;
};

}  // namespace

QByteArray MakeGif(int width, int height, QColor colour)
{
    // 128 palette entries: a minimum code size of 7 makes every code 8 bits,
    // clear 128 and end 129; clearing every 100 pixels keeps them at 8 bits.
    constexpr int kClear = 128;
    constexpr int kEnd = 129;
    QByteArray gif("GIF89a");
    AppendWord(gif, width);
    AppendWord(gif, height);
    gif.append(char(0xF6));  // global colour table of 2^(6+1) entries, 8 bits per primary
    gif.append(char(0));
    gif.append(char(0));
    for (int i = 0; i < 128; ++i) {
        const QColor entry = i == 0 ? colour : QColor(Qt::black);
        gif.append(char(entry.red()));
        gif.append(char(entry.green()));
        gif.append(char(entry.blue()));
    }
    gif.append(',');
    AppendWord(gif, 0);
    AppendWord(gif, 0);
    AppendWord(gif, width);
    AppendWord(gif, height);
    gif.append(char(0));
    gif.append(char(7));

    QByteArray codes;
    for (int pixel = 0; pixel < width * height; ++pixel) {
        if (pixel % 100 == 0)
            codes.append(char(kClear));
        codes.append(char(0));
    }
    codes.append(char(kEnd));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(';');
    return gif;
}

QByteArray MakeGif(QSize screen, QRect frame, QColor colour)
{
    QByteArray gif = MakeGif(frame.width(), frame.height(), colour);
    qToLittleEndian<quint16>(quint16(screen.width()), gif.data() + 6);
    qToLittleEndian<quint16>(quint16(screen.height()), gif.data() + 8);
    gif[11] = char(1);  // the background is entry 1, black
    constexpr int descriptor = 13 + 128 * 3;
    qToLittleEndian<quint16>(quint16(frame.x()), gif.data() + descriptor + 1);
    qToLittleEndian<quint16>(quint16(frame.y()), gif.data() + descriptor + 3);
    return gif;
}

QByteArray WithoutColourTable(QByteArray gif)
{
    const uchar flags = uchar(gif[10]);
    if (flags & 0x80) {
        gif.remove(13, 3 * (2 << (flags & 7)));
        gif[10] = char(flags & 0x7F);
    }
    return gif;
}

namespace {

// The bits of a colour index for a table of `count` entries: a table holds
// 2^bits entries, at least 2.
int TableDepth(qsizetype count)
{
    int depth = 1;
    while ((qsizetype(1) << depth) < count)
        ++depth;
    return depth;
}

void AppendColourTable(QByteArray& gif, const QList<QRgb>& colours, int depth)
{
    for (int i = 0; i < (1 << depth); ++i) {
        const QRgb entry = i < colours.size() ? colours[i] : 0;
        gif.append(char(qRed(entry)));
        gif.append(char(qGreen(entry)));
        gif.append(char(qBlue(entry)));
    }
}

// The minimum code size and the LZW data of the colour indexes, compressed
// as real encoders do: codes widen up to 12 bits, and the table is cleared
// when it is full. A code widens once the decoder has added the entry that
// fills its width. Qt's reader adds no entry for the first code after a
// clear, so with a minimum code size of 1 it reads the second at 2 bits, too
// narrow for an entry: that code is written as one pixel.
void AppendCodes(QByteArray& gif, const std::vector<int>& indexes, int depth)
{
    gif.append(char(depth));
    const int clear = 1 << depth;
    const int end = clear + 1;
    CodeWriter codes;
    std::map<std::pair<int, int>, int> table;  // (prefix code, index) -> code
    int width = depth + 1;
    int next = clear + 2;
    codes.Write(clear, width);
    int sinceClear = 0;  // codes written since the clear
    int prefix = indexes.front();
    for (size_t i = 1; i < indexes.size(); ++i) {
        const auto found = table.find({prefix, indexes[i]});
        if (found != table.end() && !(depth == 1 && sinceClear == 1)) {
            prefix = found->second;
            continue;
        }
        codes.Write(prefix, width);
        table[{prefix, indexes[i]}] = next++;
        if (++sinceClear > 1 && next > (1 << width) && width < 12)
            ++width;
        if (next == 4096) {
            codes.Write(clear, width);
            table.clear();
            width = depth + 1;
            next = clear + 2;
            sinceClear = 0;
        }
        prefix = indexes[i];
    }
    codes.Write(prefix, width);
    // A decoder adds its entry for the last code before it reads the end.
    if (sinceClear > 0 && next >= (1 << width) && width < 12)
        ++width;
    codes.Write(end, width);
    codes.AppendBlocksTo(gif);
}

}  // namespace

QByteArray CompressedGif(const QImage& picture)
{
    QList<QRgb> palette;
    std::vector<int> indexes;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y);
            qsizetype index = palette.indexOf(colour);
            if (index < 0) {
                index = palette.size();
                palette.append(colour);
            }
            indexes.push_back(int(index));
        }
    const int depth = std::max(TableDepth(palette.size()), 2);

    QByteArray gif("GIF89a");
    AppendWord(gif, picture.width());
    AppendWord(gif, picture.height());
    gif.append(char(0x80 | 0x70 | (depth - 1)));
    gif.append(char(0));
    gif.append(char(0));
    AppendColourTable(gif, palette, depth);
    gif.append(',');
    AppendWord(gif, 0);
    AppendWord(gif, 0);
    AppendWord(gif, picture.width());
    AppendWord(gif, picture.height());
    gif.append(char(0));
    AppendCodes(gif, indexes, depth);
    gif.append(';');
    return gif;
}

QByteArray MakeGif(const GifLayout& layout)
{
    QByteArray gif("GIF89a");
    AppendWord(gif, layout.screen.width());
    AppendWord(gif, layout.screen.height());
    const int globalDepth = TableDepth(layout.globalColours.size());
    gif.append(char(layout.globalColours.isEmpty() ? 0 : 0x80 | 0x70 | (globalDepth - 1)));
    gif.append(char(layout.background));
    gif.append(char(0));
    if (!layout.globalColours.isEmpty())
        AppendColourTable(gif, layout.globalColours, globalDepth);
    if (layout.transparent) {
        gif.append("\x21\xf9\x04\x01\x00\x00", 6);  // transparent index given, no delay
        gif.append(char(*layout.transparent));
        gif.append(char(0));
    }
    gif.append(',');
    AppendWord(gif, layout.frame.x());
    AppendWord(gif, layout.frame.y());
    AppendWord(gif, layout.frame.width());
    AppendWord(gif, layout.frame.height());
    const int localDepth = TableDepth(layout.localColours.size());
    gif.append(char((layout.localColours.isEmpty() ? 0 : 0x80 | (localDepth - 1)) | (layout.interlaced ? 0x40 : 0)));
    if (!layout.localColours.isEmpty())
        AppendColourTable(gif, layout.localColours, localDepth);
    const int depth = layout.localColours.isEmpty() ? globalDepth : localDepth;
    AppendCodes(gif, layout.pixels, layout.minimumCodeSize > 0 ? layout.minimumCodeSize : std::max(depth, 2));
    gif.append(';');
    return gif;
}
