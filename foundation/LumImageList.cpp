#include "foundation/LumImageList.h"

#include "platform/ui/Resources.h"

#include <exception>

std::unique_ptr<TLumImageList> LumImages;

void TLumImageList::AddResourceBitmap(const QString& ResourceName, QRgb MaskColor)
{
    try {
        AddMasked(LoadBitmapResource(ResourceName), MaskColor);
    } catch (const std::exception&) {
        // A list without one glyph is better than a program that does not start.
    }
    if (Imagelist24) {
        const QString stem = ResourceName.size() > 2 ? ResourceName.left(ResourceName.size() - 2) : QString();
        Imagelist24->AddResourceBitmap(stem + QStringLiteral("24"), MaskColor);
    }
}

void InitLumImageListUnit()
{
    LumImages.reset();
}

void FinalizeLumImageListUnit()
{
    LumImages.reset();
}
