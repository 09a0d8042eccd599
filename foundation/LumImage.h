// The picture control: a scrolling view of one picture, shown at its natural size,
// centred, or scaled to the view; and the maker of the JPEG thumbnails that an
// import stores beside every cover.
//
// An import uses it without showing it: make a control, set ImageType from the
// file's kind, LoadImageFromStream(buffer over the file's bytes), then
// MakeThumbnail(the same buffer, 100, 150, true), after which the buffer holds the
// thumbnail JPEG.
//
// A JPEG picture is kept as its compressed bytes once its header has been read:
// the pixels are decoded when the view first paints them, or, for a thumbnail,
// at the smallest of libjpeg's reduced sizes that still holds twice the
// thumbnail's pixels, which costs a fraction of a full decode. So a JPEG whose
// data is damaged after an intact header fails in MakeThumbnail rather than in
// LoadImageFromStream.
#pragma once

#include "platform/graphics/Resampler.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QIODevice>
#include <QScrollArea>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TImageList;

enum TImageType : std::uint8_t {
    imtBMP = 0,
    imtGIF = 1,
    imtJPEG = 2,
    imtPNG = 3,
    imtOther = 4,
    imtNone = 5,
};

// How the inner image fits the picture into its area.
enum TScaleMode { smNormal, smStretch, smResize };
enum TBitmapAlign { baTopLeft, baCenter };

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TImageDroppedEvent = std::function<void(QObject* Sender, const QString& Filename)>;

class TLumImage;

// The inner image: draws the control's picture in its scale mode and alignment.
class TLumImageView : public QWidget {
    Q_OBJECT
public:
    explicit TLumImageView(TLumImage* owner);

    TScaleMode ScaleMode() const { return scaleMode_; }
    void SetScaleMode(TScaleMode mode);
    TBitmapAlign BitmapAlign() const { return bitmapAlign_; }
    void SetBitmapAlign(TBitmapAlign align);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TLumImage* owner_;
    TScaleMode scaleMode_ = smNormal;
    TBitmapAlign bitmapAlign_ = baTopLeft;
};

class TLumImage : public QScrollArea {
    Q_OBJECT
public:
    explicit TLumImage(QWidget* Owner = nullptr);
    ~TLumImage() override;

    bool Center() const { return center_; }
    void SetCenter(bool value);
    TImageType ImageType() const { return imageType_; }
    void SetImageType(TImageType value);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    // These two take effect at the next layout update.
    bool MaintainAspectRatio() const { return maintainAspectRatio_; }
    void SetMaintainAspectRatio(bool value) { maintainAspectRatio_ = value; }
    bool StretchAlways() const { return stretchAlways_; }
    void SetStretchAlways(bool value) { stretchAlways_ = value; }

    // Forwarded from the inner image with the control as Sender; OnImageDropped is
    // kept for the form's use and never raised by the control.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TImageDroppedEvent OnImageDropped;

    // Runs once a form has set the control's properties.
    void Loaded();

    void ClearImage();
    bool IsEmpty() const { return pictureSize_.width() == 0; }
    QSize PictureSize() const { return pictureSize_; }

    // Replaces the picture with one decoded from Stream (from its start) by
    // ImageType: JPEG, GIF or PNG, and a Windows bitmap for every other type.
    // An empty stream changes nothing. The hourglass shows meanwhile. A stream
    // that cannot be decoded raises EJPEG or EInvalidGraphic and leaves the
    // picture as it was.
    void LoadImageFromStream(QIODevice& Stream);

    // Replaces Stream's bytes with a baseline JPEG (quality 90) of the picture
    // resampled into Width x Height, keeping its proportions with KeepAspect; the
    // stream is left open for reading and writing, positioned at its end. For an
    // ImageType other than BMP, GIF, JPEG or PNG it returns at once, the stream
    // untouched. With KeepAspect an empty picture raises EInvalidGraphic before
    // the stream is touched.
    void MakeThumbnail(QBuffer& Stream, int Width, int Height, bool KeepAspect);

    // The thumbnail size for a picture of pictureWidth x pictureHeight.
    static QSize ThumbnailSize(int pictureWidth, int pictureHeight, int Width, int Height, bool KeepAspect);

    void UpdateLayout();

    TLumImageView* Image() const { return image_; }
    // The picture's pixels at full size, as Format_ARGB32 or RGB32 (decoded on
    // first use for a JPEG, converted on first use for a picture decoded at
    // another depth); a null image when empty, when the JPEG's data turns out
    // to be damaged, or when there is no memory for the conversion.
    QImage Bitmap() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TLumImageView;

    // The picture resampled to the thumbnail's size (black when there is none).
    QImage resampled(QSize thumbnail);

    bool center_ = false;
    TLumImageView* image_;  // owned as a child
    TImageType imageType_ = imtBMP;
    bool maintainAspectRatio_ = false;
    bool stretch_ = false;
    bool stretchAlways_ = false;

    QSize pictureSize_{0, 0};     // (0, 0) when empty
    QByteArray jpegData_;         // a JPEG picture not yet decoded at full size
    mutable QImage bitmap_;       // the pixels at full size, once decoded, at the depth decoded
    mutable bool damaged_ = false;  // the full decode of jpegData_ failed
    // Kept from one thumbnail to the next with its buffers, so a control that
    // makes many thumbnails allocates them once.
    TLanczos3Resampler resampler_;
};

// The shell's system image lists of large and small icons. The desktop offers no
// such list here, so they are empty lists of the icon sizes.
std::unique_ptr<TImageList> CreateSystemImageList(unsigned Flags);
extern std::unique_ptr<TImageList> SysImageListLarge;
extern std::unique_ptr<TImageList> SysImageListSmall;

// The unit's start-up and exit code.
void InitLumImageUnit();
void FinalizeLumImageUnit();
