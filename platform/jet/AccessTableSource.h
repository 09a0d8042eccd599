// The engine's road to real Access files: an AccessFile seen as the engine's
// TableSource, its failures turned into engine errors.
#pragma once

#include "platform/jet/Jet.h"

#include <QString>

#include <memory>

namespace jet {

// Opens the Access file at `path` for reading. A file that cannot be read
// raises JetException 3049 with the reader's message, which names the file
// (and, while copying, the table and column).
std::unique_ptr<TableSource> openAccessTableSource(const QString& path);

}  // namespace jet
