#include "platform/graphics/Jpeg.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/JpegScanBytes.h"
#include "platform/graphics/JpegWork.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

EJPEG::EJPEG(const QString& message) : std::runtime_error(message.toStdString()) {}

QString EJPEG::message() const { return QString::fromStdString(what()); }

namespace {

// A progressive file, or one whose components come in scans of their own, is
// decoded into a buffer of every coefficient of the picture, 128 bytes per 8 x 8
// block, which libjpeg allocates before it reads any scan. A Huffman-coded file
// spends at least one bit on each block's DC coefficient, so a byte of its
// scans can ask for at most 1024 bytes of that buffer; a file of a few hundred
// bytes claiming 100 megapixels would otherwise cost 800 MiB. Only the scans'
// entropy-coded bytes count (ReadJpegScanData): an APPn or COM block of padding
// codes no block. Up to a budget that covers ordinary pictures (also
// arithmetic-coded ones, whose codes can take less than a bit) no file is
// asked for its bytes. The sum is libjpeg's memory limit: a buffer beyond it
// would need a backing store, which this libjpeg lacks, so it refuses the
// picture before allocating the buffer.
constexpr long CoefficientBudget = 64L * 1024 * 1024;
constexpr long CoefficientBytesPerScanByte = 1024;

// Every scan of such a file is a pass over a component's part of that buffer,
// and a scan of end-of-block runs takes a few bytes. Real encoders write a
// dozen scans or so; 100 leaves them ample room.
constexpr int MaxScans = 100;

// The work of the decode is paid for by the same bytes (TJpegWorkCount).

// The error manager: errors jump back to the setjmp in the decoding or encoding
// function, with libjpeg's message kept for the exception. Between setjmp and a
// possible longjmp the calling functions keep no object that has a destructor,
// so the jump skips nothing.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // While decoding: the file, where its scans' data lie, and the count of
    // the work they pay for, which the decode's client_data points at.
    const unsigned char* file = nullptr;
    const TJpegScanData* scans = nullptr;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    // libjpeg asks for a backing store only when the coefficient buffer
    // exceeds what the file's size allows (see CoefficientBudget)
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE)
        std::snprintf(manager->message, JMSG_LENGTH_MAX, "JPEG file claims a larger picture than its data can hold");
    else
        (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Bytes the decoder skipped before a marker are no data. Those that follow a
// scan's codes were counted among its bytes and pay for nothing; those
// between other segments were never counted. The decoder has read up to the
// last byte it skipped, the one before its next input byte.
void takeBackStrayBytes(j_decompress_ptr cinfo, long bytes)
{
    const auto& manager = *reinterpret_cast<const ErrorManager*>(cinfo->err);
    if (manager.scans && manager.scans->LiesInScanData(cinfo->src->next_input_byte - manager.file - 1))
        static_cast<TJpegWorkCount*>(cinfo->client_data)->TakeBack(bytes);
}

// Data that ends before the picture does (the file is cut short, or its header
// claims more pixels than its scans hold) is an error; libjpeg would only warn and
// fill the rest with grey. So is a progressive scan out of order for a
// component's DC coefficients (AC coefficients, or a refinement, before the
// first DC scan): the picture would lack its base colours.
void emitMessage(j_common_ptr cinfo, int level)
{
    const jpeg_error_mgr& err = *cinfo->err;
    if (level < 0 && (err.msg_code == JWRN_JPEG_EOF || err.msg_code == JWRN_HIT_MARKER ||
                      (err.msg_code == JWRN_BOGUS_PROGRESSION && err.msg_parm.i[1] == 0)))
        errorExit(cinfo);
    if (level < 0 && err.msg_code == JWRN_EXTRANEOUS_DATA)
        takeBackStrayBytes(reinterpret_cast<j_decompress_ptr>(cinfo), err.msg_parm.i[0]);
}

void outputMessage(j_common_ptr) {}

void installErrorManager(ErrorManager& manager)
{
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = errorExit;
    manager.pub.emit_message = emitMessage;
    manager.pub.output_message = outputMessage;
    manager.message[0] = '\0';
}

// Ends a decode with a refusal of our own, the way errorExit ends it.
[[noreturn]] void refuse(j_common_ptr cinfo, const char* message)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(manager->message, JMSG_LENGTH_MAX, "%s", message);
    std::longjmp(manager->jump, 1);
}

// Adobe CMYK files store the inks inverted; either way the colour is the ink's
// complement scaled by the black.
void cmykToRgb32(const JSAMPLE* cmyk, QRgb* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// What a decode needs besides the picture; kept in one place so that the state
// shared across the setjmp lives outside the decoding function's registers.
// libjpeg hands the work count to the callbacks as the client data.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    jpeg_progress_mgr progress;
    JSAMPLE* cmykRow = nullptr;
    TJpegScanData scans;
    std::optional<TJpegWorkCount> work;

    Decoder() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Decoder()
    {
        std::free(cmykRow);
        jpeg_destroy_decompress(&cinfo);
    }
};

// Called before libjpeg decodes each row of blocks, and before it reads each
// scan.
void monitorProgress(j_common_ptr common)
{
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number > MaxScans) {
        char message[JMSG_LENGTH_MAX];
        std::snprintf(message, sizeof message, "JPEG file has more than %d scans", MaxScans);
        refuse(common, message);
    }
    static_cast<TJpegWorkCount*>(cinfo->client_data)->InstallCountingHook(cinfo);
}

// Returns false with d.error.message set when libjpeg failed.
bool readHeader(Decoder& d, const QByteArray& data)
{
    d.cinfo.err = &d.error.pub;
    installErrorManager(d.error);
    if (setjmp(d.error.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    d.scans = ReadJpegScanData(data, MaxScans + 1);
    d.cinfo.mem->max_memory_to_use = CoefficientBudget + CoefficientBytesPerScanByte * d.scans.Bytes;
    d.work.emplace(d.scans.Bytes, refuse);
    d.cinfo.client_data = &*d.work;
    d.error.file = reinterpret_cast<const unsigned char*>(data.constData());
    d.error.scans = &d.scans;
    std::memset(&d.progress, 0, sizeof d.progress);
    d.progress.progress_monitor = monitorProgress;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    return true;
}

// Decodes at 1/denominator into what the sink gives: Start(size) with the
// scaled size (false when it cannot take the picture), then for each row, top
// to bottom, Row(y) for the pixels to write it into and Done(y) once written.
// Returns false with d.error.message set when libjpeg failed. The sink's calls
// come between libjpeg's, never inside one, so a jump back here skips none of
// them; what a sink throws unwinds as usual.
template <typename Sink>
bool decodeScaled(Decoder& d, int denominator, Sink& sink)
{
    if (setjmp(d.error.jump))
        return false;
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    // BGRA in memory is Qt's RGB32 on a little-endian machine, with alpha 0xFF.
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = static_cast<unsigned int>(denominator);
    d.cinfo.dct_method = JDCT_ISLOW;
    // libjpeg would fill in the coefficients a progressive file leaves out,
    // in a pass over every block the work count does not see; a complete
    // file leaves none out.
    d.cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&d.cinfo);
    if (cmyk) {
        d.cmykRow = static_cast<JSAMPLE*>(std::malloc(size_t(d.cinfo.output_width) * 4));
        if (!d.cmykRow)
            ERREXIT1(&d.cinfo, JERR_OUT_OF_MEMORY, 0);
    }
    if (!sink.Start(QSize(int(d.cinfo.output_width), int(d.cinfo.output_height))))
        return true;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const int y = int(d.cinfo.output_scanline);
        QRgb* line = sink.Row(y);
        if (cmyk) {
            JSAMPROW row = d.cmykRow;
            jpeg_read_scanlines(&d.cinfo, &row, 1);
            cmykToRgb32(d.cmykRow, line, d.cinfo.output_width, d.cinfo.saw_Adobe_marker);
        } else {
            auto row = reinterpret_cast<JSAMPROW>(line);
            jpeg_read_scanlines(&d.cinfo, &row, 1);
        }
        sink.Done(y);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

// Rows straight into an image of the scaled size; a failure to allocate it is
// reported by the caller, after the jump target has been left.
struct ImageSink {
    QImage image;

    bool Start(QSize size)
    {
        image = QImage(size, QImage::Format_RGB32);
        return !image.isNull();
    }
    QRgb* Row(int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); }
    void Done(int) {}
};

// One row at a time through a buffer of one row, handed to the caller.
struct RowSink {
    const JpegRowHandler& handler;
    QSize size;
    std::vector<QRgb> row;

    bool Start(QSize scaled)
    {
        size = scaled;
        row.resize(size_t(size.width()));
        return true;
    }
    QRgb* Row(int) { return row.data(); }
    void Done(int y) { handler(size, y, row.data()); }
};

[[noreturn]] void raise(const ErrorManager& error)
{
    throw EJPEG(QString::fromLatin1(error.message));
}

// The header read and the picture's size checked, or an exception.
void openChecked(Decoder& d, const QByteArray& data)
{
    if (!readHeader(d, data))
        raise(d.error);
    CheckGraphicSize(d.cinfo.image_width, d.cinfo.image_height);
}

template <typename Sink>
void decodeChecked(const QByteArray& data, int denominator, Sink& sink)
{
    Decoder d;
    openChecked(d, data);
    if (!decodeScaled(d, denominator, sink))
        raise(d.error);
}

}  // namespace

QSize ReadJpegSize(const QByteArray& data)
{
    Decoder d;
    openChecked(d, data);
    return QSize(int(d.cinfo.image_width), int(d.cinfo.image_height));
}

QImage DecodeJpeg(const QByteArray& data, int denominator)
{
    ImageSink sink;
    decodeChecked(data, denominator, sink);
    if (sink.image.isNull())
        throw EJPEG(QStringLiteral("Not enough memory to decode the JPEG picture"));
    return sink.image;
}

void DecodeJpegRows(const QByteArray& data, int denominator, const JpegRowHandler& handler)
{
    RowSink sink{handler, {}, {}};
    decodeChecked(data, denominator, sink);
}

int JpegScaleDenominator(QSize picture, int minWidth, int minHeight)
{
    for (int denominator : {8, 4, 2}) {
        // libjpeg rounds a scaled side up
        const int w = (picture.width() + denominator - 1) / denominator;
        const int h = (picture.height() + denominator - 1) / denominator;
        if (w >= minWidth && h >= minHeight)
            return denominator;
    }
    return 1;
}

namespace {

struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Encoder() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Encoder()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

bool encode(Encoder& e, const QImage& image, int quality)
{
    e.cinfo.err = &e.error.pub;
    installErrorManager(e.error);
    if (setjmp(e.error.jump))
        return false;
    jpeg_create_compress(&e.cinfo);
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
    e.cinfo.image_width = JDIMENSION(image.width());
    e.cinfo.image_height = JDIMENSION(image.height());
    e.cinfo.input_components = 4;
    e.cinfo.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&e.cinfo);  // baseline, Huffman standard tables, 4:2:0, JFIF
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    jpeg_start_compress(&e.cinfo, TRUE);
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        auto row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(image.constScanLine(int(e.cinfo.next_scanline))));
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    const QImage pixels = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull())
        throw EJPEG(QStringLiteral("Empty JPEG image"));
    Encoder e;
    if (!encode(e, pixels, quality))
        raise(e.error);
    return QByteArray(reinterpret_cast<const char*>(e.buffer), qsizetype(e.size));
}
