// The importer's units that have start-up or exit code, in the order the
// program runs them: the order they depend on one another.
#pragma once

#include "platform/rtl/UnitStartup.h"

#include <vector>

std::vector<UnitStartupEntry> ImporterUnits();
