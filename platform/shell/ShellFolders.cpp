/*
 * Maps CSIDL numbers to folder paths. Documents and the two shared folders use a path set through
 * the setters, cleaned, or else a default. Every other number comes straight from a QStandardPaths
 * writable location. Unknown numbers give an empty string. One static Settings is shared by the
 * setters and the lookup.
 */
#include "platform/shell/ShellFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

struct Settings {
    QString documents;
    QString commonDocuments;
    QString commonAppData;
};

Settings& settings()
{
    // Created on first call; the setters write into the same object that shellFolderPath reads.
    static Settings s;
    return s;
}

QString location(QStandardPaths::StandardLocation where)
{
    return QStandardPaths::writableLocation(where);
}

QString systemDataFolder()
{
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // The first absolute entry wins; relative and empty ones are skipped, so "share::/usr/share/"
    // gives "/usr/share".
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            return QDir::cleanPath(dir);
    // Used when the variable is unset or holds no absolute entry.
    return QStringLiteral("/usr/local/share");
}

QString orDefault(const QString& setting, const QString& fallback)
{
    // Only a set path is cleaned; the fallback is returned as computed.
    return setting.isEmpty() ? fallback : QDir::cleanPath(setting);
}

}  // namespace

QString shellFolderPath(int csidl)
{
    const Settings& s = settings();
    switch (csidl) {
    case CSIDL_PERSONAL: return orDefault(s.documents, location(QStandardPaths::DocumentsLocation));
    case CSIDL_COMMON_DOCUMENTS: return orDefault(s.commonDocuments, systemDataFolder());
    case CSIDL_COMMON_APPDATA: return orDefault(s.commonAppData, systemDataFolder());
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return location(QStandardPaths::DesktopLocation);
    case CSIDL_MYMUSIC: return location(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO: return location(QStandardPaths::MoviesLocation);
    case CSIDL_MYPICTURES: return location(QStandardPaths::PicturesLocation);
    case CSIDL_APPDATA:
    // Both app-data numbers give the same folder.
    case CSIDL_LOCAL_APPDATA: return location(QStandardPaths::GenericDataLocation);
    case CSIDL_PROFILE: return location(QStandardPaths::HomeLocation);
    default: return {};
    }
}

void setDocumentsFolder(const QString& path) { settings().documents = path; }
void setCommonDocumentsFolder(const QString& path) { settings().commonDocuments = path; }
void setCommonAppDataFolder(const QString& path) { settings().commonAppData = path; }
