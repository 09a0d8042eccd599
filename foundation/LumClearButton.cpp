/*
 * Creates the clear-button image list at start-up and frees it at exit, leaving the pointer null.
 */
#include "foundation/LumClearButton.h"

std::unique_ptr<TLumImageList> ClearButtonImages;

void InitLumClearButtonUnit()
{
    ClearButtonImages = std::make_unique<TLumImageList>();
    ClearButtonImages->AddResourceBitmap(QStringLiteral("CLEARBUTTON"), clFuchsia);
}

void FinalizeLumClearButtonUnit()
{
    ClearButtonImages.reset();
}
