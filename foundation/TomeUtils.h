// The framework's helper routines: file names and stored paths, the work area
// of a form's screen, title capitalisation, the framework's message box and
// the default font.
//
// Stored paths. A path the catalogue stores relative to one of six base
// folders begins with a backslash and keeps backslashes between its parts
// ("\Reports\Loan\ReceiptCheckIn.rpt"); ExpandBasePath joins it to its base
// folder with this system's separators, CompactBasePath turns an absolute path
// inside the base folder back into that stored form. Bases: 0 the folder
// argument, or the program's folder when it is empty; 1 to 4 the settings'
// default audio, video, image and file-link folders; 5 the data folder. Bases
// 1 to 5 need the application object with its settings; without them the
// base folder is empty.
#pragma once

#include "platform/ui/TaskDialog.h"

#include <QRect>
#include <QString>

class QWidget;

// The nine characters \ / : * ? " < > | each become "_".
QString MakeValidFileName(const QString& text);

// The available area of the screen that holds the form, or of the primary
// screen for no form. As with every QRect, the right edge is x() + width().
QRect GetWorkAreaRect(const QWidget* form);
int WorkAreaHeight(const QWidget* form);
int WorkAreaWidth(const QWidget* form);

// Capitalises the words of a title by the settings' capitalisation type
// (GlobalCapitalizeType: 2 capitalises every word, otherwise only the first)
// unless force is set. Words of the list (entries separated by "|"; the
// settings' DoNotCapitalize when empty) that do not follow a break such as
// ": " keep the entry's case. With CapitalizeIgnoreWordsUpperCase a word (or
// text) wholly in capitals stays; with CapitalizeLowerCaseOnly only a word
// wholly in lower case changes.
QString CapitalizeWords(const QString& text, bool force, const QString& wordList);

// The path with every component in its long form. File names here have only
// one form, so every path is already long.
QString ExpandLongPathName(const QString& path);

// The folder of the running program, with a trailing separator.
QString ProgramFolder();

// An absolute path from a stored one (see above). A UNC path, a drive path
// and anything IsURL accepts (every path holding "/") come back unchanged.
// With fallBack, a base other than 0 whose result names no file falls back to
// the program's folder when a file exists there.
QString ExpandBasePath(const QString& path, int base, const QString& folder, bool fallBack);
// The stored form of a path inside the base folder (compared without regard
// to case): from the base folder's last separator on, with backslashes.
// Anything else comes back unchanged.
QString CompactBasePath(const QString& path, int base, const QString& folder);

// The locale's short name of month "1" to "12", capitalised; empty otherwise.
QString MonthNameOf(const QString& monthNumber);

// A new file name for the caller to write: the first three characters of the
// prefix ("LUM" when empty), a hexadecimal number and the extension. The
// folder is the given one, else the application object's TempFolder, else this
// process's private temporary folder (mode 0700, made on first use and removed
// when the process ends). In the private folder the name is returned free, for
// the caller to create; in any other folder others may write to, the file is
// made there exclusively (empty, mode 0600) and left for the caller to open.
// Raises an exception when no name can be had in the folder.
QString MakeTempFileName(const QString& extension, const QString& folder = {}, const QString& prefix = {});

// True for a "file:" link, a drive path, a UNC path or an absolute path of
// this system, also behind an opening double quote.
bool IsFileLink(const QString& text);

// The framework's message box: the text's first line is the instruction, the
// rest the content; an empty caption becomes the application's title. Flags
// are message-box flags (buttons MB_OK, MB_OKCANCEL, MB_YESNOCANCEL, MB_YESNO,
// MB_RETRYCANCEL; the four icons; MB_DEFBUTTON2/3). Returns IDOK, IDCANCEL,
// IDRETRY, IDYES or IDNO; -1 without showing anything when the program was
// started as an automation server. The screen cursor is the default one while
// the box shows.
int TaskMessageBox(const QString& text, const QString& caption, unsigned flags);
void PrepareTaskMessage(TAdvTaskDialog& dialog, const QString& text, const QString& caption, unsigned flags);
// The message-box answer of the dialog's button ID for the buttons the flags ask for.
int TaskResultToId(const TAdvTaskDialog& dialog, int buttonId, unsigned flags);

// Gives the control the default font on systems that need it (none here:
// every control keeps the font it was made with).
void ApplyDefaultFont(QWidget* control);
