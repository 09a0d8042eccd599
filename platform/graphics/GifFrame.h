// A GIF's first frame as Qt's decoder finds it: past the screen descriptor,
// the colour tables and the extensions, read the way the decoder reads them,
// so that what is checked or painted here is what the decoder makes.
#pragma once

#include <QByteArray>
#include <QRgb>

#include <cstdint>
#include <optional>

struct TGifFirstFrame {
    // The canvas the decoder allocates and clears: the screen, or on a side
    // the screen leaves at 0, the frame with its position.
    std::int64_t CanvasWidth = 0;
    std::int64_t CanvasHeight = 0;
    // The frame's place; it may reach past the canvas, which clips it.
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    // Where the frame's LZW data begin (its minimum code size, then data sub-blocks).
    qsizetype CodesAt = 0;

    // Whether the frame has a colour table of its own.
    bool LocalColours = false;
    // Whether its rows come interlaced.
    bool Interlaced = false;
    // Whether the decoder has a transparent index for the frame; so too where
    // the graphic control extension's block is too short to say, and the
    // decoder may take what an earlier block left behind.
    bool HasTransparentIndex = false;
    // The format's background: the global colour table's background entry;
    // an index past the table gives the decoder's transparent white, and a
    // file without a global table leaves the cleared canvas (0).
    QRgb Background = 0;
    // For a frame with a colour table of its own whose graphic control
    // extension names a transparent index: that entry of the frame's table,
    // made transparent (the decoder's transparent white past the table).
    // Empty too where the extension's block is too short to hold the index,
    // and the decoder takes one an earlier block left behind.
    std::optional<QRgb> Transparent;
};

// Empty when the file ends before the frame's data begin, a block other than
// an extension or a frame comes first, or the canvas has no pixels.
std::optional<TGifFirstFrame> ReadGifFirstFrame(const QByteArray& data);
