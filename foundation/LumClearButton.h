// The glyph of the clear buttons (the small cross that empties an edit), loaded
// into an image list of its own when the program starts.
#pragma once

#include "foundation/LumImageList.h"

#include <memory>

// 16 x 16 images; holds the resource CLEARBUTTON with fuchsia transparent.
extern std::unique_ptr<TLumImageList> ClearButtonImages;

void InitLumClearButtonUnit();
void FinalizeLumClearButtonUnit();
