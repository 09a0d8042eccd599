/*
 * Reads the external viewer list from the settings store and keeps one process-wide copy of it.
 * LoadFromRegistry empties the list, then fills it value by value through Add; InitFileViewerApps
 * makes and loads the global list, and DoneFileViewerApps frees it.
 */
#include "foundation/FileViewerApps.h"

#include "foundation/LumCommonBase.h"
#include "platform/registry/RegIniFile.h"

#include <memory>

TFileViewerApps::TFileViewerApps(const QString& rootKey)
    : FRootKey(rootKey.isEmpty() ? QStringLiteral("Software\\Lum") : rootKey)
{
}

TFileViewerApp& TFileViewerApps::Add()
{
    return FItems.emplace_back();
}

void TFileViewerApps::LoadFromRegistry()
{
    Clear();
    TRegIniFile registry(FRootKey);
    for (int i = 1; i <= 99; ++i) {
        // Value names are two digits wide, so i = 7 reads "07".
        const QString value = registry.ReadString(QStringLiteral("FileViewerApps"),
                                                  QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QString());
        if (value.isEmpty())
            break;
        TFileViewerApp& item = Add();
        // Quotes count here: a "|" inside double quotes does not split, and one enclosing quote is
        // stripped from each end of a part.
        item.Part1 = GetField(value, 1, QStringLiteral("|"), false, false);
        item.Part2 = GetField(value, 2, QStringLiteral("|"), false, false);
        item.Part3 = GetField(value, 3, QStringLiteral("|"), false, false);
    }
}

static std::unique_ptr<TFileViewerApps>& globalList()
{
    static std::unique_ptr<TFileViewerApps> list;
    return list;
}

TFileViewerApps* GlobalFileViewerApps()
{
    return globalList().get();
}

void InitFileViewerApps()
{
    globalList() = std::make_unique<TFileViewerApps>(QStringLiteral("Software\\Lum"));
    globalList()->LoadFromRegistry();
}

void DoneFileViewerApps()
{
    try {
        globalList().reset();
    } catch (...) {
        // Nothing may stop the program's exit.
    }
}
