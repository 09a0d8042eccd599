#include "support/GifFile.h"

namespace {

void AppendWord(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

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
