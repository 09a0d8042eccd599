/*
 * Shared helpers for the catalogue program. They capitalise titles according to the settings
 * object's capitalisation options and its do-not-capitalise list. They convert between full paths
 * and paths stored relative to a base folder, which can be the program folder, one of the
 * configured default folders or the data folder. They also name temporary files, recognise file
 * links, report a screen's work area and turn message-box style flags into a task dialog. Most
 * helpers read TomeApplication and its Config when present and fall back to empty values, defaults
 * or the program folder when TomeApplication is null. TaskMessageBox prepares the dialog with
 * PrepareTaskMessage and maps the pressed button back through TaskResultToId, so the two must list
 * buttons in the same order.
 */
#include "foundation/TomeUtils.h"

#include "foundation/LumCommonBase.h"
#include "foundation/TomeApp.h"
#include "foundation/TomeConfig.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScreenCursor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Case mapping one code unit at a time, so a text never changes length.
QString lowerChars(QString text)
{
    for (QChar& c : text)
        c = c.toLower();
    return text;
}

// Lowers the whole word, then raises only its first code unit, so "mCDONALD" becomes "Mcdonald"
// while "(the" stays "(the".
QString capitalized(const QString& word)
{
    QString result = lowerChars(word);
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

bool hasLowerCaseLetter(const QString& text)
{
    for (QChar c : text)
        if (c.isLower())
            return true;
    return false;
}

// Null while no application object exists; callers then use empty folders, an empty word list and
// False options.
const TTomeConfig* currentConfig()
{
    return TomeApplication ? TomeApplication->Config.get() : nullptr;
}

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// Drops at most one separator, so a folder ending in two separators keeps one.
QString withoutTrailingSeparator(const QString& folder)
{
    if (!folder.isEmpty() && isSeparator(folder.back()))
        return folder.chopped(1);
    return folder;
}

QString withTrailingSeparator(const QString& folder)
{
    // "C:\Data" gets "\", while "/home/x" and a bare "data" get "/"; an empty folder stays empty.
    if (folder.isEmpty() || isSeparator(folder.back()))
        return folder;
    // A folder written the Windows way keeps its kind of separator.
    return folder + (folder.contains(u'/') || !folder.contains(u'\\') ? u'/' : u'\\');
}

QString baseFolder(int base, const QString& folder)
{
    const TTomeConfig* config = currentConfig();
    // 0 is the program folder unless a folder is given, 1 to 4 are the configured default folders,
    // and 5 is the data folder; any other base uses the given folder as it is.
    switch (base) {
    case 0: return folder.isEmpty() ? ProgramFolder() : folder;
    case 1: return config ? config->DefaultFolderAudio() : QString();
    case 2: return config ? config->DefaultFolderVideo() : QString();
    case 3: return config ? config->DefaultFolderImage() : QString();
    case 4: return config ? config->DefaultFolderFileLink() : QString();
    case 5: return TomeApplication ? TomeApplication->ResolveDataFolder(true, true) : QString();
    default: return folder;
    }
}

// One word of a title, with the break characters that end it.
struct TitleWord {
    QString text;
    int start = 0;  // 0-based position in the title
    bool followsBreak = false;
};

// Each word keeps the blank or break characters that end it, so joining the texts gives the title
// back; CapitalizeWords relies on this. An empty text gives no words. Example: "peace (the novel)"
// gives "peace " (not after a break), "(" (not after a break), "the " (after a break) and "novel)"
// (not after a break).
std::vector<TitleWord> splitTitle(const QString& text)
{
    static const char* const breakPairs[] = {"- ", ". ", "( ", ") ", "/ ", "\" ", "' ", "[ ", "? ", "] ", ": "};
    static const QString breakChars = QStringLiteral("\"()-./?[]~");

    std::vector<TitleWord> words;
    const int n = static_cast<int>(text.size());
    int start = 0;
    bool followsBreak = true;
    auto endWord = [&](int endIndex, bool nextFollowsBreak) {
        words.push_back({text.mid(start, endIndex - start + 1), start, followsBreak});
        start = endIndex + 1;
        followsBreak = nextFollowsBreak;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        // The last character always closes the final word before any break test, so a trailing "-"
        // or blank stays attached to it.
        if (i == n - 1) {
            endWord(i, false);
            break;
        }
        if (c == u' ') {
            endWord(i, false);
            continue;
        }
        bool pairFound = false;
        for (const char* pair : breakPairs) {
            // text[i + 1] exists here, because the last index was handled above.
            if (c == QLatin1Char(pair[0]) && text[i + 1] == QLatin1Char(pair[1])) {
                pairFound = true;
                break;
            }
        }
        if (pairFound) {
            // The pair's blank goes into this word, and the next word counts as following a break.
            endWord(i + 1, true);
            ++i;  // the scan goes on after the blank
            continue;
        }
        // An apostrophe breaks only at the start or after a blank, as an opening quote, so "don't"
        // stays one word.
        if (c == u'\'') {
            if (i == 0 || text[i - 1] == u' ')
                endWord(i, true);
            continue;
        }
        if (breakChars.contains(c))
            endWord(i, true);
    }
    return words;
}

// When IsAllUpperCase holds for the entry, case must match exactly; otherwise case is ignored. A
// word may also be the entry plus one follower character: "of " matches "of", because 3 == 2 + 1
// and the blank is a follower.
bool matchesEntry(const QString& word, const QString& entry)
{
    static const QString followers = QStringLiteral(" -.()/\"[]?");
    const bool exact = IsAllUpperCase(entry);
    const QString w = exact ? word : lowerChars(word);
    const QString e = exact ? entry : lowerChars(entry);
    if (w == e)
        return true;
    return w.size() == e.size() + 1 && w.startsWith(e) && followers.contains(w.back());
}

// This process's private folder for temporary files.
QString privateTempFolder()
{
    // One folder per process, created again if it stops being valid. The chmod limits it to its
    // owner.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/volarix-XXXXXX"));
        if (!folder->isValid())
            throw std::runtime_error("Cannot create a private temporary folder in " + QDir::tempPath().toStdString()
                                     + ": " + folder->errorString().toStdString());
        ::chmod(QFile::encodeName(folder->path()).constData(), S_IRWXU);
    }
    return folder->path() + u'/';
}

}  // namespace

QString MakeValidFileName(const QString& text)
{
    QString result = text;
    // Each of the nine characters becomes "_", so "a/b:c?" becomes "a_b_c_".
    for (const char* bad : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
        result = ReplaceAll(result, QLatin1String(bad), QStringLiteral("_"), false);
    return result;
}

QRect GetWorkAreaRect(const QWidget* form)
{
    // A null form uses the primary screen; with no screen the rect is empty, and height and width
    // are 0.
    const QScreen* screen = form ? form->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int WorkAreaHeight(const QWidget* form)
{
    return GetWorkAreaRect(form).height();
}

int WorkAreaWidth(const QWidget* form)
{
    return GetWorkAreaRect(form).width();
}

QString CapitalizeWords(const QString& text, bool force, const QString& wordList)
{
    const TTomeConfig* config = currentConfig();
    const bool ignoreUpperCaseWords = config && config->CapitalizeIgnoreWordsUpperCase;
    const bool lowerCaseOnly = config && config->CapitalizeLowerCaseOnly();
    // Reads the process-wide type, not the config's field; anything but 2 capitalises only the
    // word at position 0 and lowers the rest.
    const bool everyWord = GlobalCapitalizeType() == 2 || force;

    // An all-uppercase title is returned untouched.
    if (ignoreUpperCaseWords && IsAllUpperCase(text))
        return text;

    QString list = wordList;
    if (list.isEmpty() && config)
        list = config->DoNotCapitalize;
    QStringList entries;
    // The count of "|" plus one, so an empty list still gives one empty entry.
    const int entryCount = CountOccurrences(QStringLiteral("|"), list) + 1;
    for (int i = 1; i <= entryCount; ++i)
        entries << GetField(list, i, QStringLiteral("|"), false, false);

    QString result;
    for (const TitleWord& word : splitTitle(text)) {
        bool marked = true;
        // With this option, a word that is not all lowercase is copied as written.
        if (lowerCaseOnly && !IsAllLowerCase(word.text))
            marked = false;
        if (ignoreUpperCaseWords && IsAllUpperCase(word.text)) {
            marked = false;
            // trimmed removes only whitespace, so "USA." does not equal the entry "usa".
            const QString key = lowerChars(word.text.trimmed());
            for (const QString& entry : entries)
                if (key == lowerChars(entry)) {
                    marked = true;
                    break;
                }
        }
        if (!marked) {
            result += word.text;
            continue;
        }
        // List entries apply only to words not after a break; the first word and a word after "("
        // or "- " skip them.
        if (!word.followsBreak) {
            const QString* match = nullptr;
            for (const QString& entry : entries)
                if (matchesEntry(word.text, entry)) {
                    match = &entry;
                    break;
                }
            if (match) {
                // An entry containing a lowercase letter lowers the word; an all-uppercase entry
                // keeps it as written. With type 2 and entries "of|the", "the lord of the rings"
                // becomes "The Lord of the Rings".
                result += hasLowerCaseLetter(*match) ? lowerChars(word.text) : word.text;
                continue;
            }
        }
        if (everyWord || word.start == 0)
            result += capitalized(word.text);
        else
            result += lowerChars(word.text);
    }
    return result;
}

QString ExpandLongPathName(const QString& path)
{
    return path;
}

QString ProgramFolder()
{
    return ExpandLongPathName(QCoreApplication::applicationDirPath()) + u'/';
}

// Returns an empty string for an empty path. Paths beginning "\\\\", URLs and "X:\" drive paths
// come back unchanged; other paths are appended to the base folder.
QString ExpandBasePath(const QString& path, int base, const QString& folder, bool fallBack)
{
    if (path.isEmpty())
        return {};
    const QString baseDir = baseFolder(base, folder);
    if (path.startsWith(QLatin1String("\\\\")) || IsURL(path) || path.mid(1, 2) == QLatin1String(":\\"))
        return path;

    // With audio folder "/music/", "Rock\a.mp3" becomes "\Rock\a.mp3", then "/Rock/a.mp3", then
    // "/music/Rock/a.mp3".
    const QString stored = path.startsWith(u'\\') ? path : u'\\' + path;
    QString relative = stored;
    relative.replace(u'\\', u'/');
    QString result = withoutTrailingSeparator(baseDir) + relative;
    // If the file is missing under a non-program base, the same relative path is tried under the
    // program folder; if neither exists, the first result stands.
    if (fallBack && base != 0 && !FileExistsSafe(result)) {
        const QString inProgramFolder = ExpandBasePath(stored, 0, {}, true);
        if (FileExistsSafe(inProgramFolder))
            result = inProgramFolder;
    }
    return result;
}

// The inverse of ExpandBasePath: base "/music" and path "/Music/Rock/a.mp3" give "\Rock\a.mp3",
// with the prefix matched ignoring case. A path outside the base, or an empty base, comes back
// unchanged.
QString CompactBasePath(const QString& path, int base, const QString& folder)
{
    const QString baseDir = baseFolder(base, folder);
    if (baseDir.isEmpty())
        return path;
    const QString prefix = withTrailingSeparator(baseDir);
    if (!lowerChars(path).startsWith(lowerChars(prefix)))
        return path;
    // Starting one character early keeps the prefix's final separator as the stored path's leading
    // one.
    QString stored = path.mid(prefix.size() - 1);
    stored.replace(u'/', u'\\');
    return stored;
}

// "3" gives the third short month name with its first letter capitalised; text that is not a
// number, a number outside 1 to 12, too short a name list or a thrown error gives an empty string.
QString MonthNameOf(const QString& monthNumber)
{
    try {
        bool ok = false;
        const int month = monthNumber.trimmed().toInt(&ok);
        if (!ok || month < 1 || month > 12)
            return {};
        const QStringList& names = formatSettings().shortMonthNames;
        if (names.size() < month)
            return {};
        return CapitalizeWords(names.at(month - 1), false, {});
    } catch (const std::exception&) {
        return {};
    }
}

QString MakeTempFileName(const QString& extension, const QString& folder, const QString& prefix)
{
    // A leading dot is dropped; an empty extension gives a name ending in ".".
    const QString ext = extension.startsWith(u'.') ? extension.mid(1) : extension;
    QString dir;
    bool privateFolder = false;
    // The folder is chosen in this order: the given folder, the application's TempFolder, then
    // this process's private folder.
    if (!folder.isEmpty()) {
        dir = folder;
    } else if (TomeApplication && !TomeApplication->TempFolder.isEmpty()) {
        dir = TomeApplication->TempFolder;
    } else {
        dir = privateTempFolder();
        privateFolder = true;
    }
    dir = withTrailingSeparator(dir);
    dir.replace(u'\\', u'/');
    // Only the first three characters of the prefix are used; an empty prefix means "LUM".
    const QString stem = dir + (prefix.isEmpty() ? QStringLiteral("LUM") : prefix.left(3));

    // Numbers run on through the process, so each call gives a new name; a
    // name whose file exists is skipped, never deleted.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        // Wraps from FFFF to 1 and never uses 0, so names look like "LUM1F.txt".
        counter = (counter + 1) & 0xFFFF;
        if (counter == 0)
            counter = 1;
        const QString name = stem + QString::number(counter, 16).toUpper() + u'.' + ext;
        const QByteArray encoded = QFile::encodeName(name);
        // O_EXCL makes the file creation fail if the name already exists, so a name is returned
        // only when this call created the file.
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw std::runtime_error("Cannot create a temporary file in " + dir.toStdString() + ": "
                                     + std::strerror(errno));
        }
        ::close(fd);
        // Nobody else can take a name in the private folder. Elsewhere the
        // name is ours only while our file holds it, so the file stays.
        if (privateFolder)
            ::unlink(encoded.constData());
        return name;
    }
    // Raised only after all 65536 numbers were tried and every name already existed.
    throw std::runtime_error("Cannot create a temporary file in " + dir.toStdString() + ": no free name");
}

bool IsFileLink(const QString& text)
{
    // Folds ASCII letters only, so "FILE:" and "File:" both match the scheme.
    QString lower = text.left(5);
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    if (lower == QLatin1String("file:"))
        return true;
    // In a quoted path every test shifts one place: "\"C:\\a b\"" passes because text[2] is ":".
    if (text.contains(u'"'))
        return (text.size() >= 3 && text[2] == u':') || text.mid(1, 2) == QLatin1String("\\\\")
               || (text.size() >= 2 && text[1] == u'/');
    return (text.size() >= 2 && text[1] == u':') || text.startsWith(QLatin1String("\\\\")) || text.startsWith(u'/');
}

void PrepareTaskMessage(TAdvTaskDialog& dialog, const QString& text, const QString& caption, unsigned flags)
{
    dialog.Title = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;

    // Text before the first CR becomes the instruction, and the rest, with its leading CRs and LFs
    // removed, becomes the content; without a CR the content is a single blank.
    const int cr = static_cast<int>(text.indexOf(u'\r'));
    if (cr >= 0) {
        dialog.Instruction = text.left(cr);
        QString content = text.mid(cr);
        int skip = 0;
        while (skip < content.size() && (content[skip] == u'\r' || content[skip] == u'\n'))
            ++skip;
        dialog.Content = content.mid(skip);
    } else {
        dialog.Instruction = text;
        dialog.Content = QStringLiteral(" ");
    }

    dialog.Icon = tiInformation;
    // With both 0x10 and 0x20 set, the last test wins and the icon is a warning.
    if (flags & 0x20)
        dialog.Icon = tiQuestion;
    if (flags & 0x10)
        dialog.Icon = tiError;
    if ((flags & 0x30) == 0x30)
        dialog.Icon = tiWarning;

    dialog.CustomButtons.clear();
    // Retry/Cancel is tested first as a full bit match, before the single-bit tests;
    // TaskResultToId tests in the same order.
    if ((flags & MB_RETRYCANCEL) == MB_RETRYCANCEL)
        dialog.CustomButtons << QStringLiteral("&Retry") << QStringLiteral("&Cancel");
    else if (flags & MB_YESNO)
        dialog.CustomButtons << QStringLiteral("&Yes") << QStringLiteral("&No");
    else if ((flags & MB_YESNOCANCEL) == MB_YESNOCANCEL)
        dialog.CustomButtons << QStringLiteral("&Yes") << QStringLiteral("&No") << QStringLiteral("&Cancel");
    else if (flags & MB_OKCANCEL)
        dialog.CustomButtons << QStringLiteral("&OK") << QStringLiteral("&Cancel");
    else
        dialog.CustomButtons << QStringLiteral("&OK");

    dialog.DefaultButton = TAdvTaskDialog::FirstButtonId;
    if (flags & MB_DEFBUTTON2)
        dialog.DefaultButton = TAdvTaskDialog::FirstButtonId + 1;
    else if (flags & MB_DEFBUTTON3)
        dialog.DefaultButton = TAdvTaskDialog::FirstButtonId + 2;

    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        active->setFocus();
}

int TaskResultToId(const TAdvTaskDialog& /*dialog*/, int buttonId, unsigned flags)
{
    const int first = TAdvTaskDialog::FirstButtonId;
    if ((flags & MB_RETRYCANCEL) == MB_RETRYCANCEL)
        return buttonId == first ? IDRETRY : IDCANCEL;
    if (flags & MB_YESNO)
        return buttonId == first ? IDYES : IDNO;
    if ((flags & MB_YESNOCANCEL) == MB_YESNOCANCEL)
        return buttonId == first ? IDYES : buttonId == first + 1 ? IDNO : IDCANCEL;
    if (flags & MB_OKCANCEL)
        return buttonId == first ? IDOK : IDCANCEL;
    return IDOK;
}

int TaskMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    if (TomeApplication) {
        // During automation no dialog is shown and -1 is returned.
        if (TomeApplication->AutomationStart)
            return -1;
        TomeApplication->BeforeTaskMessage();
    }
    TAdvTaskDialog dialog;
    const TScreenCursorSaver cursor(crDefault);
    PrepareTaskMessage(dialog, text, caption, flags);
    return TaskResultToId(dialog, dialog.Execute(), flags);
}

void ApplyDefaultFont(QWidget* control)
{
    // Does nothing for a null control or when IsVistaOrLater is true.
    if (IsVistaOrLater() || !control)
        return;
    control->setFont(CreateDefaultFont());
}
