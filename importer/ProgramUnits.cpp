#include "importer/ProgramUnits.h"

#include "foundation/W7TaskBar.h"

std::vector<UnitStartupEntry> ImporterUnits()
{
    return {
        {QStringLiteral("W7TaskBar"), InitTaskbarList, {}},
    };
}
