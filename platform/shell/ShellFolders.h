// The shell's special folders, by their CSIDL numbers.
//
// Documents is the desktop's documents folder (QStandardPaths). The shared
// folders have no counterpart here, so they are settings of this service:
// common documents and common application data default to the first system
// data folder of the XDG data folders ($XDG_DATA_DIRS, else /usr/local/share).
// Tests set all three. Paths come without a trailing separator.
#pragma once

#include <QString>

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;  // documents
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;

// The folder of a CSIDL number; empty when the number names no folder here.
QString shellFolderPath(int csidl);

// Settings of the service; an empty path returns a folder to its default.
void setDocumentsFolder(const QString& path);
void setCommonDocumentsFolder(const QString& path);
void setCommonAppDataFolder(const QString& path);
