// The integer list under the name the explorer's recordsets use for their
// record identifiers.
#pragma once

#include "framework/integerlist.h"

class TLumIntList : public TIntList {
public:
    QString ClassName() const override { return "TLumIntList"; }
};
