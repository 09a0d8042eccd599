// An image list that fills itself from the program's bitmap resources and can
// pass each bitmap's 24-pixel twin on to a second list.
#pragma once

#include "platform/ui/ImageList.h"

#include <QRgb>
#include <QString>

#include <memory>

class TLumImageList : public TImageList {
public:
    using TImageList::TImageList;

    // The list that receives the 24-pixel twin of every bitmap added here; not owned.
    TLumImageList* Imagelist24 = nullptr;

    // Adds the bitmap resource ResourceName with MaskColor transparent. A missing
    // or unreadable resource adds nothing and reports nothing. With Imagelist24
    // set, the twin list then adds the resource named like this one with its last
    // two characters replaced by "24" (SAVE16 -> SAVE24), and passes it on in turn.
    void AddResourceBitmap(const QString& ResourceName, QRgb MaskColor);
};

// The unit's one shared image list: it starts empty and nothing in the program
// fills it; the unit's exit code frees whatever it holds.
extern std::unique_ptr<TLumImageList> LumImages;

void InitLumImageListUnit();
void FinalizeLumImageListUnit();
