// Starting programs and opening documents and links, never through a shell:
// a program is started with QProcess::startDetached and an argument list, a
// link, document or folder is opened with the desktop's handler
// (QDesktopServices::openUrl). Everything goes through one seam that tests
// replace.
//
// Results follow the Windows convention: above 32 is success, 32 or less an
// SE_ERR_* reason.
#pragma once

#include <QString>

#include <functional>

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;

constexpr int SE_ERR_FNF = 2;            // file not found
constexpr int SE_ERR_PNF = 3;            // path not found
constexpr int SE_ERR_ACCESSDENIED = 5;   // could not be started
constexpr int SE_ERR_NOASSOC = 31;       // nothing to open it with
constexpr int SHELL_EXECUTE_SUCCESS = 42;

struct ShellExecuteRequest {
    QString operation;   // "open"
    QString file;        // program, document, folder or link; may be in double quotes
    QString parameters;  // split like a command line (quotes group), never run by a shell
    QString directory;   // working folder; empty for the current one
    int showCommand = SW_SHOWNORMAL;
};

using ShellExecuteHandler = std::function<int(const ShellExecuteRequest&)>;

// Installs a handler (an empty one restores the real one); returns the previous one.
ShellExecuteHandler setShellExecuteHandler(ShellExecuteHandler handler);

// Through the installed handler, else the real one:
// - "open" of a link ("scheme:...", "www.", "ftp.") opens it with the desktop's handler;
// - an executable file (found on PATH when the name has no folder) is started
//   with the parameters as its arguments, in the directory;
// - another existing file or a folder is opened with the desktop's handler;
// - anything else gives SE_ERR_FNF (SE_ERR_PNF when its folder is missing);
//   an operation other than "open" gives SE_ERR_NOASSOC.
int ShellExecute(const QString& operation, const QString& file, const QString& parameters,
                 const QString& directory, int showCommand);
