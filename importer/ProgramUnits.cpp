/*
 * Builds the importer's table of units, each entry pairing a unit name with its initialization
 * routine and its finalization routine.
 */
#include "importer/ProgramUnits.h"

#include "foundation/FileViewerApps.h"
#include "foundation/LumClearButton.h"
#include "foundation/LumFormEnh.h"
#include "foundation/LumImage.h"
#include "foundation/LumImageList.h"
#include "foundation/OpDAO3x.h"
#include "foundation/W7TaskBar.h"

std::vector<UnitStartupEntry> ImporterUnits()
{
    // Entry order is run order, so moving an entry changes which unit starts first; W7TaskBar
    // gives {} as its finalization, so it has only start-up code.
    return {
        {QStringLiteral("OpDAO3x"), OpDAO3xInitialization, OpDAO3xFinalization},
        {QStringLiteral("LumImageList"), InitLumImageListUnit, FinalizeLumImageListUnit},
        {QStringLiteral("LumImage"), InitLumImageUnit, FinalizeLumImageUnit},
        {QStringLiteral("LumClearButton"), InitLumClearButtonUnit, FinalizeLumClearButtonUnit},
        {QStringLiteral("LumFormEnh"), InitLumFormEnhUnit, FinalizeLumFormEnhUnit},
        {QStringLiteral("W7TaskBar"), InitTaskbarList, {}},
        {QStringLiteral("FileViewerApps"), InitFileViewerApps, DoneFileViewerApps},
    };
}
