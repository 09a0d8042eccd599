// The system, file, folder, registry and font routines of LumCommonBase.
#include "foundation/LumCommonBase.h"

#include "platform/crypto/Rc4.h"
#include "platform/registry/RegistryStore.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/ShellFolders.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QUuid>
#include <QWidget>

#include <zlib.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The password scrambler's constants. Stored passwords can be read back only
// with the values that wrote them: never change them.
constexpr std::uint16_t kScrambleMultiplier = 0x6B43;
constexpr std::uint16_t kScrambleAddend = 0x2F19;

// DecompressStream refuses to inflate more than this.
constexpr qsizetype kMaxInflatedSize = qsizetype(256) * 1024 * 1024;
// Inflated bytes arrive in pieces of this size, so the size limit is checked after each piece
// rather than only at the end.
constexpr int kInflatePiece = 4096;

// Each output byte is the input byte XOR the key's high byte. The key then advances from the
// scrambled byte, which is the output when forward and the input when not, so both directions feed
// the key the same bytes. The output always has the input's length.
QByteArray scramble(const QByteArray& text, std::uint16_t startKey, bool forward)
{
    QByteArray out(text.size(), '\0');
    std::uint16_t key = startKey;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto in = static_cast<std::uint8_t>(text[i]);
        const auto made = static_cast<std::uint8_t>(in ^ (key >> 8));
        out[i] = char(made);
        const std::uint32_t scrambled = forward ? made : in;
        // The sum is taken in 32 bits and cut back to 16, so the key wraps modulo 65536. Example:
        // key 0x0100 and input 0x41 give output 0x40, and 0x40 is then added to the key.
        key = std::uint16_t((std::uint32_t(key) + scrambled) * kScrambleMultiplier + kScrambleAddend);
    }
    return out;
}

// Blanks and control characters off both ends.
QString trimBlanksAndControls(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Every code unit up to U+0020 counts, tabs, CR and LF included; an all-blank text gives the
    // empty text.
    while (start < end && text[start].unicode() <= u' ')
        ++start;
    while (end > start && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(start, end - start);
}

bool hasDriveLetter(const QString& path)
{
    // Only an ASCII letter before a colon counts, as in "C:" or "c:file"; a non-ASCII letter
    // before the colon does not.
    return path.size() >= 2 && path[1] == u':' && path[0].unicode() < 128 && path[0].isLetter();
}

bool isUncPath(const QString& path)
{
    // Only two leading backslashes mark a share; two forward slashes do not.
    return path.startsWith(QStringLiteral("\\\\"));
}

// Characters 2 and 3 are ":\": a drive path whose root is its first three characters.
bool startsWithDriveRoot(const QString& path)
{
    return path.size() >= 3 && path[1] == u':' && path[2] == u'\\';
}

// Ends the zlib stream on every return from inflateFrom, early failures included. initialised
// keeps inflateEnd from running after a failed inflateInit.
struct InflateState {
    z_stream z{};
    bool initialised = false;
    ~InflateState()
    {
        if (initialised)
            inflateEnd(&z);
    }
};

// The whole inflated zlib stream at data[start...], or nothing when it is not
// one (or too large, or cut short).
std::optional<QByteArray> inflateFrom(const QByteArray& data, qint64 start)
{
    // A start at or past the end leaves nothing to inflate, so an empty stream or one already read
    // to its end fails.
    if (start < 0 || start >= data.size())
        return std::nullopt;
    InflateState state;
    if (inflateInit(&state.z) != Z_OK)
        return std::nullopt;
    state.initialised = true;

    const auto* next = reinterpret_cast<const Bytef*>(data.constData()) + start;
    qsizetype remaining = data.size() - start;
    QByteArray out;
    char piece[kInflatePiece];
    for (;;) {
        // avail_in is a 32-bit uInt, so input is fed in slices of at most 2^30 bytes. A new slice
        // is given only once zlib has used up the last one.
        if (state.z.avail_in == 0 && remaining > 0) {
            const auto take = std::min<qsizetype>(remaining, qsizetype(1) << 30);
            state.z.next_in = const_cast<Bytef*>(next);
            state.z.avail_in = uInt(take);
            next += take;
            remaining -= take;
        }
        state.z.next_out = reinterpret_cast<Bytef*>(piece);
        state.z.avail_out = kInflatePiece;
        const int result = inflate(&state.z, Z_NO_FLUSH);
        // Z_OK means the piece filled or progress was made. Once the input runs out before the
        // stream ends, no progress is possible and zlib reports Z_BUF_ERROR.
        if (result != Z_OK && result != Z_STREAM_END)
            return std::nullopt;  // not zlib data, damaged, or cut short (Z_BUF_ERROR)
        const qsizetype produced = kInflatePiece - state.z.avail_out;
        // The check runs before appending, so a result of exactly 256 MiB is accepted and one byte
        // more fails.
        if (out.size() + produced > kMaxInflatedSize)
            return std::nullopt;
        out.append(piece, produced);
        // Bytes after the end of the zlib stream are ignored.
        if (result == Z_STREAM_END)
            return out;
    }
}

}  // namespace

QString NewGUIDString()
{
    const QUuid id = QUuid::createUuid();
    // A null id means no random id could be made, and only this exception reports it.
    if (id.isNull())
        throw std::runtime_error("CreateGUID failed.");
    return id.toString(QUuid::WithBraces).toUpper();
}

QByteArray ReadShared(QIODevice& stream, qint64 maxCount)
{
    // A negative maxCount makes mid run to the end. seek moves past exactly the bytes returned, so
    // a short read near the end leaves the position at the end. Other devices are read normally.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream); buffer && buffer->isReadable()) {
        QByteArray bytes = buffer->data().mid(buffer->pos(), maxCount);
        buffer->seek(buffer->pos() + bytes.size());
        return bytes;
    }
    return maxCount < 0 ? stream.readAll() : stream.read(maxCount);
}

bool DecompressStream(QBuffer& stream)
{
    try {
        // A closed buffer is opened read-write first; if that fails nothing changes.
        if (!stream.isOpen() && !stream.open(QIODevice::ReadWrite))
            return false;
        // Inflation starts at the current position, so any bytes before it are dropped from the
        // new content.
        std::optional<QByteArray> inflated = inflateFrom(stream.buffer(), stream.pos());
        if (!inflated)
            return false;
        // The content is replaced only on success; every failure returns before this line, leaving
        // content and position as they were.
        stream.buffer() = std::move(*inflated);
        stream.seek(0);
        return true;
    } catch (...) {
        // Any exception, such as a failed allocation while the output grows, becomes false.
        return false;
    }
}

QByteArray ScrambleText(const QByteArray& text, std::uint16_t startKey)
{
    return scramble(text, startKey, true);
}

QByteArray UnscrambleText(const QByteArray& text, std::uint16_t startKey)
{
    return scramble(text, startKey, false);
}

QByteArray CryptTextRC4(const QByteArray& base64Text, const QByteArray& passphrase)
{
    try {
        QByteArray compact = base64Text;
        // Blanks and line breaks are removed, so wrapped Base64 decodes; any other stray character
        // aborts decoding and gives the empty result.
        compact.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {};
        const QByteArray key = QCryptographicHash::hash(passphrase, QCryptographicHash::Sha1);
        // RC4 deciphers and enciphers the same way, so the call is the same in both directions.
        return rc4(key, *decoded);
    } catch (...) {
        return {};
    }
}

void DeleteRegistryValue(const QString& keyPath, const QString& section, const QString& name)
{
    // keyPath and section are joined with a backslash: "Software\X" and "Forms" give
    // "Software\X\Forms".
    RegistryStore::currentUser().deleteValue(keyPath + u'\\' + section, name);
}

bool DriveIsReady(const QString& path)
{
    // Drive letters and shares do not exist here; every other path lies on
    // the root, which always answers.
    return !hasDriveLetter(path) && !isUncPath(path);
}

bool FileExistsSafe(const QString& path)
{
    QString p = path;
    // A closing quote is removed only after an opening one, so a path that only ends in a quote
    // keeps it.
    if (p.startsWith(u'"')) {
        p.remove(0, 1);
        if (p.endsWith(u'"'))
            p.chop(1);
    }
    // Trimming follows the quote removal, so blanks inside the quotes go, but a blank before the
    // opening quote keeps it from being seen.
    p = trimBlanksAndControls(p);
    if (p.isEmpty())
        return false;
    // "C:\a.txt" tests "C:\" first, which is never ready here, so the result is false without
    // asking the file system.
    if (startsWithDriveRoot(p) && !DriveIsReady(p.left(3)))
        return false;
    return QFileInfo(p).isFile();
}

bool DirectoryExistsSafe(const QString& path)
{
    // An empty path is never a folder.
    if (path.isEmpty())
        return false;
    QString p = path;
    // The separator makes a bare "C:" into "C:/", three characters, so the drive test below takes
    // it.
    if (!p.endsWith(u'/') && !p.endsWith(u'\\'))
        p += u'/';
    // A bare drive ("C:\") answers whether the drive is ready.
    if (p.size() <= 3 && hasDriveLetter(p))
        return DriveIsReady(p);
    if (startsWithDriveRoot(p) && !DriveIsReady(p.left(3)))
        return false;
    return QFileInfo(p).isDir();
}

void RefreshLocaleFormats()
{
    try {
        // IsWindows7OrLater always returns true, so the system settings are always reloaded first.
        if (IsWindows7OrLater())
            reloadFormatSettingsFromSystem();
        FormatSettings s = formatSettings();
        // With a "." separator, "dd/MM/yyyy" becomes "dd.MM.yyyy".
        s.shortDateFormat.replace(u'/', s.dateSeparator);
        s.longDateFormat.replace(u'/', s.dateSeparator);
        setFormatSettings(s);
    } catch (...) {
    }
}

int FontTextHeight(const QFont* font, const QString& sample)
{
    try {
        // Without a GUI application there are no font metrics, so the height is 0.
        if (!qGuiApp)
            return 0;
        const QFontMetrics metrics(font ? *font : QGuiApplication::font());
        QString text = sample.isEmpty() ? QStringLiteral("jt") : sample;
        // CR LF is made one break before single CRs become LF: "a\r\nb\rc" becomes "a\nb\nc",
        // three lines and three times the font height.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        // Every line break starts another line; "&" is no mnemonic prefix here.
        return int(text.count(u'\n') + 1) * metrics.height();
    } catch (...) {
        return 0;
    }
}

int ScreenWidth()
{
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    // Without a GUI application or a primary screen the width is 0.
    return screen ? screen->geometry().width() : 0;
}

QString ShellFolder(int csidl)
{
    QString path = shellFolderPath(csidl);
    // An empty path stays empty, so an unknown folder gives the empty text rather than a lone
    // separator.
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString MyDocumentsFolder(const QString& subfolder)
{
    const QString folder = ShellFolder(CSIDL_PERSONAL);
    // The subfolder is appended unchanged, followed by one "/": "/docs/" and "Lum" give
    // "/docs/Lum/".
    return subfolder.isEmpty() ? folder : folder + subfolder + u'/';
}

QString CommonDocumentsFolder(const QString& subfolder)
{
    const QString folder = ShellFolder(CSIDL_COMMON_DOCUMENTS);
    return subfolder.isEmpty() ? folder : folder + subfolder + u'/';
}

QString FileNameWithoutExt(const QString& path)
{
    // The later of the two separators wins: "a/b\c.txt" gives "c".
    qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // Without a separator, a drive prefix is cut after the colon: "C:a.txt" gives "a".
    if (separator < 1 && hasDriveLetter(path))
        separator = 1;
    QString name = path.mid(separator + 1);
    // Only the last dot ends the name: "a.tar.gz" gives "a.tar", and ".profile" gives the empty
    // text.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

// The system behaves as on a current Windows: the Vista-and-later font and
// skin, and the Windows 7 start-up paths.
bool IsVistaOrLater() { return true; }
bool IsWindows7OrLater() { return true; }

// IsVistaOrLater always returns true, so the first choice is the one taken here and in the size
// and skin below.
QString DefaultFontName() { return IsVistaOrLater() ? QStringLiteral("Segoe UI") : QStringLiteral("Tahoma"); }

int DefaultFontSize() { return IsVistaOrLater() ? 9 : 8; }

QFont CreateDefaultFont()
{
    QFont font(DefaultFontName());
    font.setPointSize(DefaultFontSize());
    return font;
}

QString DefaultSkinName()
{
    return IsVistaOrLater() ? QStringLiteral("Office 2007 Blue") : QStringLiteral("Office XP");
}

void RefreshVisibleForms()
{
    // Only a widget application has top-level widgets; under any other application nothing
    // happens.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* form : QApplication::topLevelWidgets())
        if (form->isVisible())
            form->repaint();
}

CommandLineParts SplitCommandLine(const QString& commandLine)
{
    // The quoted form is searched first. "\"C:\p\a.exe\" -x" gives the program "\"C:\p\a.exe\""
    // with its quotes, and the parameters start one character after the closing quote, giving
    // "-x".
    const qsizetype quoted = commandLine.indexOf(QLatin1String(".exe\""), 0, Qt::CaseInsensitive);
    if (quoted >= 0)
        return {trimBlanksAndControls(commandLine.left(quoted + 5)),
                trimBlanksAndControls(commandLine.mid(quoted + 6))};
    // Only the first ".exe" counts, and one character after it is skipped: "a.exe /s" gives
    // "a.exe" and "/s".
    const qsizetype plain = commandLine.indexOf(QLatin1String(".exe"), 0, Qt::CaseInsensitive);
    if (plain >= 0)
        return {trimBlanksAndControls(commandLine.left(plain + 4)),
                trimBlanksAndControls(commandLine.mid(plain + 5))};
    // Without any ".exe" the whole line is the program, untrimmed.
    return {commandLine, QString()};
}

int StartProgram(const QString& program, const QString& parameters, const QString& folder, int showCommand,
                 bool check, bool quote)
{
    QString prog = program;
    QString params = parameters;
    // The program text is split only when no parameters are given, so a full command line can be
    // passed as the program.
    if (params.isEmpty()) {
        const CommandLineParts parts = SplitCommandLine(prog);
        prog = parts.program;
        params = parts.parameters;
    }
    if (check) {
        // IsURL holds for any text with a "/". Only a ".exe" path that has no "/" but has a "\" or
        // ":" is checked for existence.
        const bool hasFolderPart = prog.contains(u'\\') || prog.contains(u'/') || prog.contains(u':');
        if (!IsURL(prog) && prog.contains(QLatin1String(".exe"), Qt::CaseInsensitive) && hasFolderPart
            && !FileExistsSafe(prog)) {
            ApplicationMessageBox(QStringLiteral("Unable to locate \"%1\"").arg(prog), QStringLiteral("Start Program"),
                                  MB_ICONERROR | MB_OK);
            return 0;
        }
    }
    if (quote) {
        // Quotes are added only where a blank shows and no quote is present; parameters holding a
        // "/" are never quoted.
        if (prog.contains(u' ') && !prog.contains(u'"'))
            prog = u'"' + prog + u'"';
        if (params.contains(u' ') && !params.contains(u'"') && !params.contains(u'/'))
            params = u'"' + params + u'"';
    }
    // The seam's result is returned unchanged.
    return ShellExecute(QStringLiteral("open"), prog, params, folder, showCommand);
}
