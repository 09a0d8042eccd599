#include "importer/ProgramUnits.h"

#include "foundation/LumClearButton.h"
#include "foundation/LumImage.h"
#include "foundation/LumImageList.h"
#include "foundation/W7TaskBar.h"

std::vector<UnitStartupEntry> ImporterUnits()
{
    return {
        {QStringLiteral("LumImageList"), InitLumImageListUnit, FinalizeLumImageListUnit},
        {QStringLiteral("LumImage"), InitLumImageUnit, FinalizeLumImageUnit},
        {QStringLiteral("LumClearButton"), InitLumClearButtonUnit, FinalizeLumClearButtonUnit},
        {QStringLiteral("W7TaskBar"), InitTaskbarList, {}},
    };
}
