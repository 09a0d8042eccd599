/*
 * Holds one picture and shows it in a scroll area. TLumImage keeps either decoded pixels or, for a
 * JPEG, the compressed bytes plus the size read from its header. The inner TLumImageView paints
 * whatever Bitmap() returns and passes its mouse events to the owner's handlers.
 * LoadImageFromStream fills this state, UpdateLayout sizes the view from pictureSize_ and the
 * stretch and centre settings, and MakeThumbnail resamples the picture into a JPEG, from the
 * pixels or row by row from the compressed bytes. The unit's start-up and exit code create and
 * release the system image lists.
 */
#include "foundation/LumImage.h"

#include "foundation/LumCommonBase.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Resampler.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ScreenCursor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The quality passed to EncodeJpeg for every thumbnail.
constexpr int ThumbnailQuality = 90;

// libjpeg's reduced decode is blurrier than a true resampling; keeping at least
// twice the thumbnail's pixels in each direction leaves the Lanczos filter enough
// to work with.
constexpr int ReducedDecodeMargin = 2;

}  // namespace

// ---------------------------------------------------------------------------
// The inner image

TLumImageView::TLumImageView(TLumImage* owner) : QWidget(owner), owner_(owner)
{
    // Without tracking, mouseMoveEvent would only arrive while a button is held, so OnMouseMove
    // would miss plain hovering.
    setMouseTracking(true);
}

void TLumImageView::SetScaleMode(TScaleMode mode)
{
    if (mode != scaleMode_) {
        scaleMode_ = mode;
        update();
    }
}

void TLumImageView::SetBitmapAlign(TBitmapAlign align)
{
    if (align != bitmapAlign_) {
        bitmapAlign_ = align;
        update();
    }
}

void TLumImageView::paintEvent(QPaintEvent*)
{
    // Bitmap() decodes a pending JPEG on the first paint; a null result, for an empty or damaged
    // picture, paints nothing.
    const QImage bitmap = owner_->Bitmap();
    if (bitmap.isNull())
        return;
    // smNormal draws at the picture's size, smStretch fills the view ignoring proportions, and
    // smResize fits inside keeping them: 400 x 200 in a 300 x 300 view gives 300 x 150.
    QSize shown = bitmap.size();
    if (scaleMode_ == smStretch)
        shown = size();
    else if (scaleMode_ == smResize)
        shown = bitmap.size().scaled(size(), Qt::KeepAspectRatio);
    QPoint origin(0, 0);
    // For 300 x 150 in 300 x 300 the origin is (0, 75); a picture larger than the view gets
    // negative offsets and is clipped equally on both sides.
    if (bitmapAlign_ == baCenter)
        origin = QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2);

    QPainter painter(this);
    // Smoothing costs time, so it is only used when the picture is scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaleMode_ != smNormal);
    painter.drawImage(QRect(origin, shown), bitmap);
}

void TLumImageView::mousePressEvent(QMouseEvent* event)
{
    if (owner_->OnMouseDown) {
        const QPoint at = event->position().toPoint();
        owner_->OnMouseDown(owner_, event->button(), event->modifiers(), at.x(), at.y());
    }
}

void TLumImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only when the left button is released inside the view, so dragging out of it
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && owner_->OnClick)
        owner_->OnClick(owner_);
}

void TLumImageView::mouseDoubleClickEvent(QMouseEvent*)
{
    if (owner_->OnDblClick)
        owner_->OnDblClick(owner_);
}

void TLumImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (owner_->OnMouseMove) {
        const QPoint at = event->position().toPoint();
        owner_->OnMouseMove(owner_, event->modifiers(), at.x(), at.y());
    }
}

// ---------------------------------------------------------------------------
// The control

TLumImage::TLumImage(QWidget* Owner) : QScrollArea(Owner), image_(new TLumImageView(this))
{
    // A sunken edge around a window-coloured area.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    viewport()->setBackgroundRole(QPalette::Base);
    resize(100, 100);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);

    // The view keeps the size UpdateLayout gives it instead of following the viewport.
    setWidgetResizable(false);
    setWidget(image_);
    // A new control holds no picture, so the view starts with no area.
    image_->setGeometry(0, 0, 0, 0);
}

TLumImage::~TLumImage() = default;

void TLumImage::SetCenter(bool value)
{
    if (value == center_)
        return;
    center_ = value;
    image_->SetBitmapAlign(value ? baCenter : baTopLeft);
    UpdateLayout();
}

void TLumImage::SetImageType(TImageType value)
{
    if (value == imageType_)
        return;
    // The held picture was decoded under the old type, so it is dropped.
    ClearImage();
    imageType_ = value;
}

void TLumImage::SetStretch(bool value)
{
    if (value == stretch_)
        return;
    stretch_ = value;
    // A stretched picture is laid out to the client area, so there is nothing to scroll.
    const Qt::ScrollBarPolicy policy = value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    UpdateLayout();
}

void TLumImage::Loaded()
{
    // The form has now set Stretch, Center and the rest, so the layout is worked out again with
    // them.
    UpdateLayout();
    setBackgroundRole(QPalette::Base);
    viewport()->setBackgroundRole(QPalette::Base);
}

void TLumImage::ClearImage()
{
    pictureSize_ = QSize(0, 0);
    jpegData_.clear();
    bitmap_ = QImage();
    damaged_ = false;
    UpdateLayout();
    image_->update();
}

void TLumImage::LoadImageFromStream(QIODevice& Stream)
{
    if (Stream.size() == 0)
        return;
    {
        // The saver puts the cursor back when the block ends, also when decoding throws.
        TScreenCursorSaver hourglass(crHourGlass);
        // Only a closed stream is opened here, and only that one is closed again, so the caller's
        // stream keeps its state.
        const bool wasOpen = Stream.isOpen();
        if (!wasOpen && !Stream.open(QIODevice::ReadOnly))
            throw EInvalidGraphic(QStringLiteral("The picture cannot be read."));
        Stream.seek(0);
        const QByteArray data = ReadShared(Stream);
        if (!wasOpen)
            Stream.close();

        switch (imageType_) {
        case imtJPEG: {
            // Only the header is read now. The fields are assigned after it returns, so a bad
            // header leaves the previous picture in place.
            const QSize size = ReadJpegSize(data);
            jpegData_ = data;
            bitmap_ = QImage();
            damaged_ = false;
            pictureSize_ = size;
            break;
        }
        case imtGIF:
        case imtPNG:
        case imtBMP:
        case imtOther:
        case imtNone: {
            // The picture is decoded before any field changes; imtOther and imtNone are read as
            // bitmaps.
            QImage decoded = imageType_ == imtGIF   ? ReadGraphic(data, "gif", QStringLiteral("GIF"))
                             : imageType_ == imtPNG ? ReadGraphic(data, "png", QStringLiteral("PNG"))
                                                    : ReadGraphic(data, "bmp", QStringLiteral("Bitmap"));
            jpegData_.clear();
            damaged_ = false;
            bitmap_ = std::move(decoded);
            pictureSize_ = bitmap_.size();
            break;
        }
        }
    }
    UpdateLayout();
    image_->update();
}

// Example: a square picture in 100 x 150 gives h = 150 and w = 150 > 100, so h = int((1 - 50/150)
// * 150) = 99 and w = 100. Likewise 400 x 200 gives w = 100 and h = 50. Without KeepAspect the box
// itself is returned.
QSize TLumImage::ThumbnailSize(int pictureWidth, int pictureHeight, int Width, int Height, bool KeepAspect)
{
    // Computed in extended precision exactly as written: the sizes that callers and
    // stored catalogues know depend on its rounding (a square picture in a
    // 100 x 150 box gives 100 x 99).
    using Extended = long double;
    const int pw = pictureWidth;
    const int ph = pictureHeight;
    int w = Width;
    int h = Height;
    if (KeepAspect) {
        if (ph < pw) {
            w = Width;
            h = int(Extended(ph) / Extended(pw) * Extended(Width));
            if (h > Height) {
                w = int((Extended(1) - Extended(h - Height) / Extended(h)) * Extended(Width));
                h = Height;
            }
        } else {
            h = Height;
            w = int(Extended(pw) / Extended(ph) * Extended(Height));
            if (w > Width) {
                h = int((Extended(1) - Extended(w - Width) / Extended(w)) * Extended(Height));
                w = Width;
            }
        }
    }
    // A very long, thin picture would round to no pixels at all across; a JPEG
    // cannot be empty, so it keeps one.
    return QSize(std::max(w, 1), std::max(h, 1));
}

QImage TLumImage::Bitmap() const
{
    // The damaged_ flag stops a failed decode from being tried again on every paint.
    if (bitmap_.isNull() && !jpegData_.isEmpty() && !damaged_) {
        try {
            bitmap_ = DecodeJpeg(jpegData_);
        } catch (const std::exception&) {
            damaged_ = true;  // shows nothing; MakeThumbnail reports the damage
        }
    }
    // A picture decoded at another depth is converted once it is to be shown,
    // and the converted copy replaces it: thumbnails made from either are the
    // same.
    const QImage shown = ConvertedTo32Bit(bitmap_);
    if (!shown.isNull())
        bitmap_ = shown;
    return shown;
}

QImage TLumImage::resampled(QSize thumbnail)
{
    // Pixels that are already decoded are resampled directly.
    if (!bitmap_.isNull())
        return resampler_.Resample(bitmap_, thumbnail);
    // Reached only without KeepAspect, since MakeThumbnail rejects an empty picture otherwise.
    if (jpegData_.isEmpty()) {
        QImage black(thumbnail, QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    // A JPEG not decoded yet goes from the decoder straight through the
    // resampler, a row at a time, at a reduced size: it is never held whole.
    const int denominator = JpegScaleDenominator(pictureSize_, ReducedDecodeMargin * thumbnail.width(),
                                                 ReducedDecodeMargin * thumbnail.height());
    DecodeJpegRows(jpegData_, denominator, [&](QSize reduced, int y, const QRgb* pixels) {
        // The reduced size is known only once the decoder delivers its first row, so the resampler
        // starts there.
        if (y == 0)
            resampler_.Start(reduced, thumbnail);
        resampler_.AddRow(pixels);
    });
    return resampler_.Result();
}

void TLumImage::MakeThumbnail(QBuffer& Stream, int Width, int Height, bool KeepAspect)
{
    // imtOther and imtNone make no thumbnail and leave the stream as it was.
    if (imageType_ != imtBMP && imageType_ != imtGIF && imageType_ != imtJPEG && imageType_ != imtPNG)
        return;
    if (KeepAspect && IsEmpty())
        throw EInvalidGraphic(QStringLiteral("The picture is empty, so no thumbnail can be made."));

    const QSize size = ThumbnailSize(pictureSize_.width(), pictureSize_.height(), Width, Height, KeepAspect);
    // Everything that can fail here runs before the stream is touched, so a damaged JPEG leaves
    // the caller's bytes intact.
    const QByteArray jpeg = EncodeJpeg(resampled(size), ThumbnailQuality);

    // QBuffer::setData does nothing on an open buffer, hence the close before and the reopen
    // after.
    Stream.close();
    Stream.setData(jpeg);
    Stream.open(QIODevice::ReadWrite);
    Stream.seek(Stream.size());
}

void TLumImage::UpdateLayout()
{
    // An empty control has a view of no size, so there is nothing to show or scroll.
    if (IsEmpty()) {
        image_->SetScaleMode(smNormal);
        image_->resize(0, 0);
        return;
    }
    // The client area without scroll bars: what the view holds once the inner
    // image fits it, and known even before the control is first shown.
    const QSize client = maximumViewportSize();
    if (stretch_) {
        // A picture smaller than the client in both directions stays at its natural size unless
        // stretchAlways_ is set: 200 x 100 in a 300 x 300 client is not scaled.
        const bool scale = pictureSize_.width() >= client.width() || pictureSize_.height() >= client.height()
                           || stretchAlways_;
        image_->SetScaleMode(!scale ? smNormal : maintainAspectRatio_ ? smResize : smStretch);
        image_->resize(client);
    } else {
        image_->SetScaleMode(smNormal);
        // When centred, the view fills the client and its own alignment centres the picture;
        // otherwise the view takes the picture's size and the scroll bars cover the rest.
        image_->resize(center_ ? client : pictureSize_);
    }
}

void TLumImage::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // A new control size changes the client area that UpdateLayout works from.
    UpdateLayout();
}

// ---------------------------------------------------------------------------
// System image lists

std::unique_ptr<TImageList> SysImageListLarge;
std::unique_ptr<TImageList> SysImageListSmall;

std::unique_ptr<TImageList> CreateSystemImageList(unsigned Flags)
{
    // Bit 1 of Flags selects the 16-pixel small icons; otherwise the list is for 32-pixel icons.
    const int size = (Flags & 1) ? 16 : 32;
    return std::make_unique<TImageList>(size, size);
}

void InitLumImageUnit()
{
    SysImageListLarge = CreateSystemImageList(0);
    SysImageListSmall = CreateSystemImageList(1);
}

void FinalizeLumImageUnit()
{
    SysImageListLarge.reset();
    SysImageListSmall.reset();
}
